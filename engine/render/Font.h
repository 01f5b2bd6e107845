#pragma once
// A TrueType font read with stb_truetype: metrics, glyph advances and kerning,
// coverage and distance-field glyph bitmaps. CPU only; the GPU atlas and sign
// textures are built from it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::render {

/// Debian's fonts-dejavu-core; every line of text in the game uses it.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct GlyphBitmap {
  int width = 0, height = 0;
  /// Offset of the bitmap's top-left corner from the pen position on the baseline, pixels (y down).
  int offsetX = 0, offsetY = 0;
  /// One byte per pixel, rows top-down.
  std::vector<uint8_t> pixels;
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Reads the font file; false with `error` naming the path when it is missing or unreadable.
  [[nodiscard]] bool load(const std::string& path, std::string& error);
  bool loaded() const { return loaded_; }

  /// Font units to pixels for letters of `emPixels` (the usual "font size").
  float scaleForEm(float emPixels) const;
  /// Baseline to top, baseline to bottom (negative) and extra line gap, font units.
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  int lineGap() const { return lineGap_; }
  /// Glyph of `codepoint`, 0 when the font lacks it.
  int glyphIndex(uint32_t codepoint) const;
  /// Horizontal advance of `glyph`, font units.
  int advance(int glyph) const;
  /// Kerning between two glyphs, font units (usually negative or 0).
  int kerning(int left, int right) const;
  /// Anti-aliased coverage of `glyph` at `scale`.
  GlyphBitmap coverage(int glyph, float scale) const;
  /// Signed distance field of `glyph` at `scale`: 128 on the outline, `padding` pixels of
  /// falloff outside; empty for blank glyphs such as the space.
  GlyphBitmap distanceField(int glyph, float scale, int padding) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool loaded_ = false;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

/// Decodes one UTF-8 sequence at `i` and moves past it; malformed bytes read as U+FFFD.
uint32_t nextCodepoint(const std::string& text, size_t& i);

}  // namespace eng::render
