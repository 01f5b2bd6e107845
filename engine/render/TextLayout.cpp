/*
 * Turns a string into positioned glyph quads. layoutText decodes it to codepoints, breakLines
 * splits them into half-open ranges with measured widths, and layoutText then walks each range
 * from its aligned start. Both add advance and kerning in the same way, so the measured width
 * matches the drawn one.
 */
#include "engine/render/TextLayout.h"

#include <cmath>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"

namespace eng::render {

namespace {

bool isSpace(uint32_t c) { return c == ' ' || c == '\t'; }

// A tab is measured and placed as one space.
const AtlasGlyph& glyphOf(const GlyphAtlas& atlas, uint32_t c) { return atlas.find(c == '\t' ? ' ' : c); }

}  // namespace

void breakLines(const GlyphAtlas& atlas, const std::vector<uint32_t>& cps, float emPixels, bool wrap, float maxWidth,
                std::vector<TextLine>& lines) {
  lines.clear();
  const float s = emPixels / atlas.baseEmPixels();
  // The test is <= so that a final newline yields one more, empty line; the default next of size +
  // 1 ends the loop.
  size_t start = 0;
  while (start <= cps.size()) {
    float width = 0;
    size_t i = start;
    size_t lastSpace = SIZE_MAX;
    const AtlasGlyph* prev = nullptr;
    size_t breakAt = cps.size(), next = cps.size() + 1;
    for (; i < cps.size(); ++i) {
      uint32_t c = cps[i];
      if (c == '\n') {
        breakAt = i;
        next = i + 1;
        break;
      }
      const AtlasGlyph& g = glyphOf(atlas, c);
      float step = (g.advance + (prev ? atlas.kerning(*prev, g) : 0)) * s;
      // A space never triggers a wrap, and i > start makes each line consume at least one
      // codepoint, however narrow the rectangle. With steps of 10 and maxWidth 50, "aaa bbb"
      // overflows at the second b (60) and breaks at index 3; the next line starts at 4.
      if (wrap && !isSpace(c) && width + step > maxWidth && i > start) {
        if (lastSpace != SIZE_MAX) {
          breakAt = lastSpace;
          next = lastSpace + 1;
        } else {
          breakAt = i;
          next = i;
        }
        break;
      }
      if (isSpace(c)) lastSpace = i;
      width += step;
      prev = &g;
    }
    // Measure the kept part without trailing spaces (they must not push centred text left).
    size_t end = breakAt;
    while (end > start && isSpace(cps[end - 1])) --end;
    // Measured anew because width may include the space and the letters after the break.
    float kept = 0;
    prev = nullptr;
    for (size_t k = start; k < end; ++k) {
      const AtlasGlyph& g = glyphOf(atlas, cps[k]);
      kept += (g.advance + (prev ? atlas.kerning(*prev, g) : 0)) * s;
      prev = &g;
    }
    lines.push_back({start, end, kept});
    // Spaces where a wrapped line broke belong to neither line.
    if (next <= cps.size() && breakAt != cps.size() && cps[breakAt] != '\n')
      while (next < cps.size() && isSpace(cps[next])) ++next;
    start = next;
  }
}

int layoutText(const GlyphAtlas& atlas, const std::string& text, float emPixels, const ScreenRect& rect,
               TextAlign align, bool wrap, std::vector<GlyphQuad>& out) {
  if (atlas.empty() || text.empty() || emPixels <= 0) return 0;
  // Scratch kept between calls: a frame lays out every label and must not allocate for each.
  thread_local std::vector<uint32_t> cps;
  thread_local std::vector<TextLine> lines;
  cps.clear();
  for (size_t i = 0; i < text.size();) cps.push_back(nextCodepoint(text, i));
  breakLines(atlas, cps, emPixels, wrap, rect.width, lines);

  const float s = emPixels / atlas.baseEmPixels();
  const float lineHeight = atlas.lineHeight() * s;
  // The last line adds only ascent and descent, not a full line height: 3 lines of 20 with 15 and
  // 5 make 60.
  const float blockHeight = lineHeight * float(lines.size() - 1) + (atlas.ascent() + atlas.descent()) * s;
  // For example 5 gives column 2 and row 1: right, middle.
  const int a = int(align);
  const int column = a % 3, row = a / 3;  // TextAlign lists upper/middle/lower rows of left/centre/right
  float top = rect.y;
  if (row == 1) top = rect.y + (rect.height - blockHeight) * 0.5f;
  if (row == 2) top = rect.y + rect.height - blockHeight;

  for (size_t l = 0; l < lines.size(); ++l) {
    const TextLine& line = lines[l];
    float x = rect.x;
    if (column == 1) x = rect.x + (rect.width - line.width) * 0.5f;
    if (column == 2) x = rect.x + rect.width - line.width;
    // Only the line's start and baseline snap to whole pixels; letters keep fractional steps.
    x = std::round(x);
    float baseline = std::round(top + atlas.ascent() * s + lineHeight * float(l));
    const AtlasGlyph* prev = nullptr;
    for (size_t k = line.begin; k < line.end; ++k) {
      const AtlasGlyph& g = glyphOf(atlas, cps[k]);
      if (prev) x += atlas.kerning(*prev, g) * s;
      // A blank glyph gets no quad but still moves the pen.
      if (!g.blank)
        out.push_back({x + g.x0 * s, baseline + g.y0 * s, x + g.x1 * s, baseline + g.y1 * s, g.u0, g.v0, g.u1, g.v1});
      x += g.advance * s;
      prev = &g;
    }
  }
  return int(lines.size());
}

}  // namespace eng::render
