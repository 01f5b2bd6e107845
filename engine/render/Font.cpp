/*
 * Reads a TrueType file into memory and answers questions about it through stb_truetype. Until a
 * load succeeds, the scale, glyph and bitmap queries give 0 or an empty bitmap. Text flows from
 * UTF-8 bytes to code points, then to glyph indices, which the advance, kerning and bitmap calls
 * take.
 */
#include "engine/render/Font.h"

#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace eng::render {

// The font info points into the bytes rather than copying them, so they must stay in place,
// unchanged, while it is in use.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

bool Font::load(const std::string& path, std::string& error) {
  // Cleared first, so a failed reload leaves the font unloaded even if an earlier one had worked.
  loaded_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "font file " + path + " is missing (install fonts-dejavu-core)";
    return false;
  }
  impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int offset = stbtt_GetFontOffsetForIndex(impl_->data.data(), 0);
  if (impl_->data.empty() || offset < 0 || !stbtt_InitFont(&impl_->info, impl_->data.data(), offset)) {
    error = "font file " + path + " is not a TrueType font";
    impl_->data.clear();
    return false;
  }
  stbtt_GetFontVMetrics(&impl_->info, &ascent_, &descent_, &lineGap_);
  loaded_ = true;
  return true;
}

float Font::scaleForEm(float emPixels) const {
  return loaded_ ? stbtt_ScaleForMappingEmToPixels(&impl_->info, emPixels) : 0.0f;
}

int Font::glyphIndex(uint32_t codepoint) const {
  return loaded_ ? stbtt_FindGlyphIndex(&impl_->info, int(codepoint)) : 0;
}

int Font::advance(int glyph) const {
  if (!loaded_) return 0;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &lsb);
  return adv;
}

int Font::kerning(int left, int right) const {
  return loaded_ ? stbtt_GetGlyphKernAdvance(&impl_->info, left, right) : 0;
}

GlyphBitmap Font::coverage(int glyph, float scale) const {
  GlyphBitmap out;
  if (!loaded_) return out;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.offsetX = x0;
  out.offsetY = y0;
  // A blank glyph returns a fresh bitmap, with its offsets at zero too.
  if (out.width <= 0 || out.height <= 0) return GlyphBitmap{};
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  stbtt_MakeGlyphBitmap(&impl_->info, out.pixels.data(), out.width, out.height, out.width, scale, scale, glyph);
  return out;
}

GlyphBitmap Font::distanceField(int glyph, float scale, int padding) const {
  GlyphBitmap out;
  if (!loaded_) return out;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // The value falls by 128 / padding per pixel: with padding 4 that is 32, reaching 0 four pixels
  // outside the outline.
  unsigned char* sdf = stbtt_GetGlyphSDF(&impl_->info, scale, glyph, padding, 128, 128.0f / float(padding), &w, &h,
                                         &xoff, &yoff);
  if (!sdf) return out;
  out.width = w;
  out.height = h;
  out.offsetX = xoff;
  out.offsetY = yoff;
  // Copied out because stb allocated the buffer and must free it.
  out.pixels.assign(sdf, sdf + size_t(w) * size_t(h));
  stbtt_FreeSDF(sdf, nullptr);
  return out;
}

// The caller keeps `i` below the text's size; each call moves it at least one byte, so a loop over
// bad text still ends.
uint32_t nextCodepoint(const std::string& text, size_t& i) {
  constexpr uint32_t kReplacement = 0xFFFD;
  auto byte = [&](size_t k) { return uint8_t(text[k]); };
  uint8_t b0 = byte(i++);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0 || b0 >= 0xF8) return kReplacement;
  // Keeps the lead byte's payload bits. For E2 82 AC, two bytes follow: 0xE2 gives 2, then 0x82,
  // then 0x20AC.
  uint32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts on it and a valid character
    // there survives.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

}  // namespace eng::render
