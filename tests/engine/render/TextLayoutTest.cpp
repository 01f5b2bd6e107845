/*
 * Checks how text is cut into lines and how the resulting glyph quads sit in a rectangle, using
 * real glyph metrics from the default font. The suite set-up loads the font and builds the atlas
 * once, and every test then works from that shared pair. Both measuring helpers break text at size
 * 20, so a width taken from one can serve as the limit given to the other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"

using namespace eng;
using namespace eng::render;

namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    // A failed load returns from the set-up here, before the atlas is built.
    ASSERT_TRUE(font().load(kDefaultFontPath, error)) << error;
    atlas().build(font());
  }
  static Font& font() {
    static Font f;
    return f;
  }
  static GlyphAtlas& atlas() {
    static GlyphAtlas a;
    return a;
  }
  /// The lines `text` breaks into at `width` pixels, as strings.
  static std::vector<std::string> lines(const std::string& text, float width, bool wrap = true) {
    std::vector<uint32_t> cps;
    // The loop header has no increment: decoding a character is what moves i past its bytes.
    for (size_t i = 0; i < text.size();) cps.push_back(nextCodepoint(text, i));
    std::vector<TextLine> out;
    breakLines(atlas(), cps, 20, wrap, width, out);
    std::vector<std::string> result;
    for (const TextLine& l : out) {
      std::string s;
      for (size_t k = l.begin; k < l.end; ++k) s.push_back(char(cps[k]));
      result.push_back(s);
    }
    return result;
  }
  static float width(const std::string& text) {
    // Each byte becomes one code point, so this measures plain ASCII text only.
    std::vector<uint32_t> cps(text.begin(), text.end());
    std::vector<TextLine> out;
    breakLines(atlas(), cps, 20, false, 0, out);
    return out[0].width;
  }
};

}  // namespace

TEST_F(TextLayoutTest, WrapsAtSpacesCutsLongWordsAndHonoursNewlines) {
  // The extra pixel keeps the limit clear of rounding: "Go To" fits, and "Class" has to move down.
  const float twoWords = width("Go To") + 1;
  struct Case {
    std::string text;
    float width;
    bool wrap;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"Go To Class", twoWords, true, {"Go To", "Class"}},
      {"Go To Class", twoWords, false, {"Go To Class"}},
      {"Go   To", width("Go") + 1, true, {"Go", "To"}},  // the spaces at the break vanish
      {"Classroom", width("Class") + 1, true, {"Class", "room"}},
      {"Hi\nthere\n", 1000, true, {"Hi", "there", ""}},
      {"", 100, true, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lines(c.text, c.width, c.wrap), c.expected);
  }
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInsideTheRectangle) {
  const ScreenRect rect{100, 50, 400, 200};
  struct Case {
    TextAlign align;
    int column, row;  // 0 start, 1 centre, 2 end
  };
  const Case cases[] = {{TextAlign::UpperLeft, 0, 0},   {TextAlign::MiddleCenter, 1, 1},
                        {TextAlign::LowerRight, 2, 2},  {TextAlign::UpperRight, 2, 0},
                        {TextAlign::MiddleLeft, 0, 1},  {TextAlign::LowerCenter, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align));
    std::vector<GlyphQuad> quads;
    ASSERT_EQ(layoutText(atlas(), "Hello", 24, rect, c.align, true, quads), 1);
    ASSERT_EQ(quads.size(), 5u);
    float left = quads.front().x0, right = quads.back().x1, top = 1e9f, bottom = -1e9f;
    // Glyph heights differ, so top and bottom need a scan of all quads, while the first and last
    // quads already give the sides.
    for (const GlyphQuad& q : quads) top = std::min(top, q.y0), bottom = std::max(bottom, q.y1);
    const float slack = 6;  // glyph bitmaps carry a distance-field margin
    const float x[3] = {left, (left + right) / 2, right}, y[3] = {top, (top + bottom) / 2, bottom};
    // Halving the index picks start, middle or end: for x that is 100, 300 or 500, for y 50, 150
    // or 250.
    EXPECT_NEAR(x[c.column], rect.x + rect.width * float(c.column) / 2, slack);
    EXPECT_NEAR(y[c.row], rect.y + rect.height * float(c.row) / 2, slack);
  }
}

TEST_F(TextLayoutTest, UnknownAndMalformedCharactersStillTakeSpace) {
  std::vector<GlyphQuad> quads;
  // A CJK letter the atlas lacks, and a stray continuation byte: both draw as a mark.
  layoutText(atlas(), "a\xE6\x97\xA5" "b\x80", 20, {0, 0, 500, 40}, TextAlign::UpperLeft, false, quads);
  // Three bytes form the one CJK letter, so six bytes give four quads. The literal is split
  // because "\xA5b" would read b as another hex digit.
  EXPECT_EQ(quads.size(), 4u);
  for (size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].x0, quads[i - 1].x0);
}
