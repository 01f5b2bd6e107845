// Interface shapes as they reach the screen: round stays round at every window size,
// and edges blend into what is behind them.
#include <gtest/gtest.h>

#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/RenderFixture.h"

using namespace eng;
using namespace eng::test;

namespace {

/// A white round button (radius half its 120-unit size) on black, drawn off-screen at `w` x `h`.
Frame roundButtonAt(int w, int h) {
  Engine engine;
  engine.log().setEcho(false);
  DisplaySettings s;
  s.width = w;
  s.height = h;
  std::unique_ptr<Display> display;
  if (!openOffscreen(engine, s, display)) return {};
  UiSystem& ui = engine.addSystem(std::make_unique<UiSystem>(engine));
  ui.setScreenSize(w, h);
  engine.buildObjects([](Engine& e) {
    Object& canvas = ui::canvas(e, "Canvas");
    ui::image(canvas, "Black", ui::Layout::fill(), Color::rgb(0, 0, 0));
    UiImage& round = ui::image(canvas, "Round", ui::Layout::centered({120, 120}), Color::rgb(255, 255, 255));
    round.cornerRadius = 60;
  });
  display->renderer()->setUiSource([&ui](int fw, int fh) { return ui.buildDrawList(fw, fh); });
  engine.tick();
  Frame f;
  EXPECT_TRUE(display->renderer()->readFrame(f.pixels, f.width, f.height));
  return f;
}

/// Share of the centred square of `side` pixels that is lit, partly lit pixels counting by how much.
double coverage(const Frame& f, float side) {
  int x0 = int(float(f.width) / 2 - side / 2), y0 = int(float(f.height) / 2 - side / 2);
  double sum = 0;
  for (int y = y0; y < y0 + int(side); ++y)
    for (int x = x0; x < x0 + int(side); ++x) sum += f.at(x, y).g / 255.0;
  return sum / (double(int(side)) * int(side));
}

TEST(UiShapes, ARoundButtonStaysACircleAt720pAnd1080p) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Frame f = roundButtonAt(w, h);
    if (f.pixels.empty()) return;
    const float side = 120.0f * float(h) / 720.0f;
    // A circle fills pi/4 of its box; a rounded square whose radius did not grow fills more.
    EXPECT_NEAR(coverage(f, side), 3.14159 / 4, 0.015);
    EXPECT_LT(f.at(int(float(w) / 2 - side / 2) + 4, int(float(h) / 2 - side / 2) + 4).g, 10) << "corner of the box";
    EXPECT_GT(f.at(w / 2, h / 2).g, 245) << "middle";
  }
}

TEST(UiShapes, EdgesBlendWithIntermediateShades) {
  Frame f = roundButtonAt(1280, 720);
  if (f.pixels.empty()) return;
  // All round the rim: a hard-edged circle of radius 60 px has no grey pixels; ours has one a step.
  int greys = 0;
  for (int y = 290; y < 430; ++y)
    for (int x = 570; x < 710; ++x)
      if (int g = f.at(x, y).g; g > 8 && g < 247) ++greys;
  EXPECT_GT(greys, 200) << "the rim is not anti-aliased";
  EXPECT_LT(greys, 1200) << "the rim is blurred rather than anti-aliased";
}

}  // namespace

TEST(UiPictures, APictureKeptCompressedIsDrawnOnceItsPixelsComeAndKeepsNone) {
  Engine engine;
  engine.log().setEcho(false);
  DisplaySettings s;
  s.width = 320;
  s.height = 180;
  std::unique_ptr<Display> display;
  if (!openOffscreen(engine, s, display)) return;
  UiSystem& ui = engine.addSystem(std::make_unique<UiSystem>(engine));
  ui.setScreenSize(s.width, s.height);
  // 2 x 1: red on the left, blue on the right, only ever made by its source, which takes two
  // more asks after the first to have them, as decoding on the workers would.
  struct SlowPixels : PixelSource {
    int asks = 0, handed = 0;
    bool take(std::vector<uint8_t>& out) override {
      if (++asks < 3) return false;
      ++handed;
      out = {255, 0, 0, 255, 0, 0, 255, 255};
      return true;
    }
  };
  auto source = std::make_shared<SlowPixels>();
  auto picture = std::make_shared<Texture>();
  picture->width = 2;
  picture->height = 1;
  picture->unpack = source;
  engine.buildObjects([&](Engine& e) {
    Object& canvas = ui::canvas(e, "Canvas");
    ui::image(canvas, "Picture", ui::Layout::fill(), Color::rgb(255, 255, 255), picture);
  });
  display->renderer()->setUiSource([&ui](int fw, int fh) { return ui.buildDrawList(fw, fh); });
  Frame f;
  engine.tick();
  ASSERT_TRUE(display->renderer()->readFrame(f.pixels, f.width, f.height));
  EXPECT_GT(f.at(f.width / 8, f.height / 2).b, 200) << "until its pixels come, the picture is not drawn";
  for (int frame = 0; frame < 4; ++frame) engine.tick();
  ASSERT_TRUE(display->renderer()->readFrame(f.pixels, f.width, f.height));
  EXPECT_GT(f.at(f.width / 8, f.height / 2).r, 200);
  EXPECT_LT(f.at(f.width / 8, f.height / 2).b, 50);
  EXPECT_GT(f.at(f.width * 7 / 8, f.height / 2).b, 200);
  EXPECT_LT(f.at(f.width * 7 / 8, f.height / 2).r, 50);
  EXPECT_EQ(source->handed, 1) << "decoded for the upload only, not every frame";
  EXPECT_EQ(source->asks, 3) << "asked once a frame until the pixels came, then never again";
  EXPECT_TRUE(picture->pixels.empty()) << "the GL copy is the one kept";
}
