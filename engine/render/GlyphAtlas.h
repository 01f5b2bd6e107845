#pragma once
// Distance-field glyphs of one font packed into one single-channel bitmap, so
// interface text of any size draws from a single texture in one batch.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng::render {

class Font;

struct AtlasGlyph {
  int glyph = 0;
  /// Pen advance at the atlas' base size, pixels.
  float advance = 0;
  /// Quad corners relative to the pen on the baseline at base size, pixels (y down).
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  /// Texture coordinates of the quad in the atlas (0..1, v down).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool blank = true;
};

class GlyphAtlas {
 public:
  /// Rasterises Latin-1 and common punctuation. `baseEmPixels` 40 keeps 12..100 px text sharp;
  /// `padding` is the distance field's reach, pixels.
  void build(const Font& font, float baseEmPixels = 40, int padding = 5);
  bool empty() const { return !built_; }
  /// Frees the pixels once the GPU holds its copy; the glyphs' places and sizes stay for layout.
  void dropPixels() { pixels_ = std::vector<uint8_t>(); }

  /// The glyph for `codepoint`; characters the atlas lacks draw as '?'.
  const AtlasGlyph& find(uint32_t codepoint) const;
  /// Kerning between two glyphs at base size, pixels.
  float kerning(const AtlasGlyph& left, const AtlasGlyph& right) const;

  float baseEmPixels() const { return baseEm_; }
  /// Reach of the distance field outside the letters, base pixels.
  int padding() const { return padding_; }
  /// Baseline to top of the tallest letters and bottom of descenders (positive), base pixels.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  /// Baseline to baseline, base pixels.
  float lineHeight() const { return lineHeight_; }

  int width() const { return width_; }
  int height() const { return height_; }
  /// width * height bytes, rows top-down, 128 on glyph outlines (none after dropPixels()).
  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  const Font* font_ = nullptr;
  float baseEm_ = 0, scale_ = 0, ascent_ = 0, descent_ = 0, lineHeight_ = 0;
  int width_ = 0, height_ = 0, padding_ = 5;
  std::vector<uint8_t> pixels_;
  bool built_ = false;
  std::array<AtlasGlyph, 256> latin_{};
  std::unordered_map<uint32_t, AtlasGlyph> others_;
  AtlasGlyph fallback_;
};

}  // namespace eng::render
