#include "engine/render/SignCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Font.h"

namespace eng::render {

namespace {

}  // namespace

SignCache::~SignCache() { release(); }

void SignCache::release() {
  if (atlas_) glDeleteTextures(1, &atlas_);
  atlas_ = 0;
  entries_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  full_ = dirty_ = false;
}

bool SignCache::place(int width, int height, int& x, int& y) {
  if (width + 2 * kAtlasGap > kAtlasSize) return false;
  if (shelfX_ + width + 2 * kAtlasGap > kAtlasSize) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  if (shelfY_ + height + 2 * kAtlasGap > kAtlasSize) return false;
  x = shelfX_ + kAtlasGap;
  y = shelfY_ + kAtlasGap;
  shelfX_ += width + 2 * kAtlasGap;
  shelfHeight_ = std::max(shelfHeight_, height + 2 * kAtlasGap);
  return true;
}

void SignCache::finishFrame() {
  if (!dirty_) return;
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glGenerateMipmap(GL_TEXTURE_2D);
  dirty_ = false;
}

const SignTexture& SignCache::get(const TextSign& sign, int64_t frame) {
  // Only the letters' coverage is stored: signs of one text in other colours share it.
  key_.assign(sign.text);
  auto it = entries_.find(key_);
  if (it == entries_.end()) it = entries_.emplace(key_, build(sign, kPixelsPerLetter)).first;
  it->second.lastUsedFrame = frame;
  return it->second;
}

void SignCache::sweep(int64_t frame) {
  // Shelf packing cannot reuse holes, so a full atlas starts again and the signs in view
  // letter themselves anew over the next frame.
  if (full_) {
    entries_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
    return;
  }
  std::erase_if(entries_, [&](const auto& e) { return frame - e.second.lastUsedFrame > kKeepFrames; });
}

SignTexture SignCache::build(const TextSign& sign, float pixelsPerLetter) {
  // Lines split at '\n'; each line's glyphs with their pen positions.
  struct Glyph {
    int index;
    float x;
  };
  std::vector<std::vector<Glyph>> lines(1);
  std::vector<float> widths(1, 0.0f);
  const float scale = font_.scaleForEm(pixelsPerLetter);
  int prev = 0;
  size_t longest = 0;
  size_t count = 0;
  for (size_t i = 0; i < sign.text.size();) {
    uint32_t cp = nextCodepoint(sign.text, i);
    if (cp == '\n') {
      lines.emplace_back();
      widths.push_back(0);
      prev = 0;
      count = 0;
      continue;
    }
    longest = std::max(longest, ++count);
    int g = font_.glyphIndex(cp);
    if (prev) widths.back() += float(font_.kerning(prev, g)) * scale;
    lines.back().push_back({g, widths.back()});
    widths.back() += float(font_.advance(g)) * scale;
    prev = g;
  }

  const float padding = pixelsPerLetter * 0.35f;
  SignTexture out;
  if (!font_.loaded() || pixelsPerLetter < 4) {
    // Without a font (or for a text too long to letter), keep roughly the plate the
    // lettering would have needed.
    out.widthInLetters = std::max(1.0f, 0.6f * float(longest)) + 0.7f;
    out.heightInLetters = 1.2f * float(lines.size()) + 0.7f;
    return out;
  }
  const float lineHeight = float(font_.ascent() - font_.descent() + font_.lineGap()) * scale;
  const float ascent = float(font_.ascent()) * scale;
  float maxWidth = *std::max_element(widths.begin(), widths.end());
  int width = std::max(8, int(std::ceil(maxWidth + 2 * padding)));
  int height = int(std::ceil(lineHeight * float(lines.size()) + 2 * padding));
  if (std::max(width, height) > kAtlasSize - 2 * kAtlasGap) {
    float fit = float(kAtlasSize - 2 * kAtlasGap - 2) / float(std::max(width, height));
    return build(sign, std::floor(pixelsPerLetter * fit));
  }

  // How much of each pixel the letters cover; where two glyphs overlap the second covers what
  // the first left, as painting one over the other would.
  std::vector<uint8_t> coverage(size_t(width) * size_t(height), 0);
  for (size_t l = 0; l < lines.size(); ++l) {
    float left = (float(width) - widths[l]) * 0.5f;  // each line centred on the plate
    int baseline = int(std::lround(padding + ascent + lineHeight * float(l)));
    for (const Glyph& g : lines[l]) {
      GlyphBitmap b = font_.coverage(g.index, scale);
      int ox = int(std::lround(left + g.x)) + b.offsetX, oy = baseline + b.offsetY;
      for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
          int px = ox + x, py = oy + y;
          if (px < 0 || py < 0 || px >= width || py >= height) continue;
          const unsigned a = b.pixels[size_t(y) * size_t(b.width) + size_t(x)];
          uint8_t& d = coverage[size_t(py) * size_t(width) + size_t(px)];
          d = uint8_t(d + ((255u - d) * a + 127u) / 255u);
        }
    }
  }

  out.widthInLetters = float(width) / pixelsPerLetter;
  out.heightInLetters = float(height) / pixelsPerLetter;
  int x = 0, y = 0;
  if (!place(width, height, x, y)) {
    full_ = true;
    return out;
  }
  if (!atlas_) {
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Coverage only, one byte a texel: the sign's two colours come with its vertices, so the
    // atlas and its mips (the largest picture the game keeps) take a quarter of RGBA8.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, coverage.data());
  dirty_ = true;
  out.lettered = true;
  // Half a texel in, so filtering never reaches the gap around the lettering.
  const float texel = 1.0f / float(kAtlasSize);
  out.u0 = (float(x) + 0.5f) * texel;
  out.v0 = (float(y) + 0.5f) * texel;
  out.u1 = (float(x + width) - 0.5f) * texel;
  out.v1 = (float(y + height) - 0.5f) * texel;
  return out;
}

}  // namespace eng::render
