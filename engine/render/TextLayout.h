#pragma once
// Places the letters of a text in a screen rectangle: explicit line breaks, word
// wrap at the rectangle's width, the nine alignments. Output is glyph quads in
// pixels (origin top-left, y down) with atlas coordinates.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UiDraw.h"

namespace eng::render {

class GlyphAtlas;

struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
};

struct TextLine {
  /// Range in the codepoint sequence, trailing spaces excluded.
  size_t begin = 0, end = 0;
  /// Pixels at the requested size.
  float width = 0;
};

/// Splits `codepoints` into lines of at most `maxWidth` pixels at `emPixels` when `wrap` is
/// set (a word longer than a line is cut between letters); '\n' always breaks.
void breakLines(const GlyphAtlas& atlas, const std::vector<uint32_t>& codepoints, float emPixels, bool wrap,
                float maxWidth, std::vector<TextLine>& lines);

/// Lays out `text` in `rect`; appends one quad per visible letter to `out` and returns the
/// number of lines. Text taller than the rectangle overflows it, centred on the alignment.
int layoutText(const GlyphAtlas& atlas, const std::string& text, float emPixels, const ScreenRect& rect,
               TextAlign align, bool wrap, std::vector<GlyphQuad>& out);

}  // namespace eng::render
