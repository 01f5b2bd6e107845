/*
 * Turns a font into one packed distance-field bitmap plus the metrics that text layout reads.
 * build() gathers the glyphs the font has, rasterises them on several threads, places them on
 * shelves and copies them into the bitmap, recording each quad and its texture coordinates. find()
 * and kerning() then serve layout from those records. The font is kept by pointer for kerning, so
 * it must outlive that use.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/render/Font.h"

namespace eng::render {

namespace {

std::vector<uint32_t> atlasCodepoints() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  // Typographic quotes, dashes, ellipsis, bullet, euro and the replacement mark.
  for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0xFFFDu})
    cps.push_back(c);
  return cps;
}

}  // namespace

void GlyphAtlas::build(const Font& font, float baseEmPixels, int padding) {
  font_ = &font;
  baseEm_ = baseEmPixels;
  padding_ = padding;
  scale_ = font.scaleForEm(baseEmPixels);
  ascent_ = float(font.ascent()) * scale_;
  // The sign flips so descent is stored positive: ascent 800, descent -200 and no gap at scale
  // 0.04 give 32, 8 and a line height of 40.
  descent_ = -float(font.descent()) * scale_;
  lineHeight_ = float(font.ascent() - font.descent() + font.lineGap()) * scale_;
  latin_.fill(AtlasGlyph{});
  others_.clear();
  pixels_.clear();
  built_ = false;
  // With an unloaded font the old glyphs are already cleared and built_ stays false, so empty()
  // reports true.
  if (!font.loaded()) return;

  struct Pending {
    uint32_t codepoint;
    AtlasGlyph glyph;
    GlyphBitmap bitmap;
  };
  std::vector<Pending> pending;
  for (uint32_t cp : atlasCodepoints()) {
    int g = font.glyphIndex(cp);
    // Index 0 means the font lacks the character; skipping it leaves find() to supply the
    // fallback.
    if (g == 0 && cp != 0xFFFD) continue;
    Pending p{cp, {}, {}};
    p.glyph.glyph = g;
    p.glyph.advance = float(font.advance(g)) * scale_;
    pending.push_back(std::move(p));
  }
  // Exact distance fields cost about a millisecond a glyph, and the window stays blank until
  // the atlases are done: the glyphs are independent, so they share the processor's cores.
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to one thread, which writes only that element's bitmap; pending
    // must not grow until the joins.
    for (size_t i; (i = next.fetch_add(1)) < pending.size();)
      pending[i].bitmap = font.distanceField(pending[i].glyph.glyph, scale_, padding);
  };
  // This thread works too, hence the minus one: 16 cores give 7 helpers, an unknown count (0)
  // gives none.
  const unsigned helpers = std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u) - 1;
  std::vector<std::thread> threads;
  try {
    for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started and this one share the glyphs.
  }
  work();
  for (std::thread& t : threads) t.join();

  // Shelf packing, tallest first, into a fixed width; the height grows to fit.
  width_ = 512;
  // Sorting indices instead of the glyphs keeps places[i] matched to pending[i].
  std::vector<size_t> order(pending.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pending[a].bitmap.height > pending[b].bitmap.height; });
  struct Place {
    int x, y;
  };
  std::vector<Place> places(pending.size());
  int x = 1, y = 1, shelf = 0;
  for (size_t i : order) {
    const GlyphBitmap& b = pending[i].bitmap;
    // The extra texel leaves a gap between neighbours and at the border.
    if (x + b.width + 1 > width_) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    places[i] = {x, y};
    x += b.width + 1;
    shelf = std::max(shelf, b.height);
  }
  // Doubles to a power of two: y 200 with a shelf of 50 needs 251 rows and gets 256.
  height_ = 1;
  while (height_ < y + shelf + 1) height_ *= 2;
  pixels_.assign(size_t(width_) * size_t(height_), 0);
  built_ = true;

  for (size_t i = 0; i < pending.size(); ++i) {
    Pending& p = pending[i];
    const GlyphBitmap& b = p.bitmap;
    for (int row = 0; row < b.height; ++row)
      std::memcpy(&pixels_[size_t(places[i].y + row) * size_t(width_) + size_t(places[i].x)],
                  &b.pixels[size_t(row) * size_t(b.width)], size_t(b.width));
    AtlasGlyph& g = p.glyph;
    g.blank = b.width == 0 || b.height == 0;
    g.x0 = float(b.offsetX);
    g.y0 = float(b.offsetY);
    g.x1 = float(b.offsetX + b.width);
    g.y1 = float(b.offsetY + b.height);
    g.u0 = float(places[i].x) / float(width_);
    g.v0 = float(places[i].y) / float(height_);
    g.u1 = float(places[i].x + b.width) / float(width_);
    g.v1 = float(places[i].y + b.height) / float(height_);
    if (p.codepoint < 256)
      latin_[p.codepoint] = g;
    else
      others_[p.codepoint] = g;
  }
  fallback_ = latin_['?'];
}

const AtlasGlyph& GlyphAtlas::find(uint32_t codepoint) const {
  if (codepoint < 256) {
    const AtlasGlyph& g = latin_[codepoint];
    // Glyph 0 marks an unfilled slot, except that a space is returned as it is so it never draws
    // as '?'.
    return g.glyph || codepoint == ' ' ? g : fallback_;
  }
  auto it = others_.find(codepoint);
  return it != others_.end() ? it->second : fallback_;
}

float GlyphAtlas::kerning(const AtlasGlyph& left, const AtlasGlyph& right) const {
  return font_ && font_->loaded() ? float(font_->kerning(left.glyph, right.glyph)) * scale_ : 0.0f;
}

}  // namespace eng::render
