/*
 * Renders small scenes off screen and checks the result through pixel counts, single samples and
 * the renderer's own counters. A typical test opens the fixture's display, fills the engine with
 * objects, then calls renderFrame(), which ticks the engine once and reads the picture back.
 * Changes to objects, quality or textures therefore show only in a later renderFrame(). Colour
 * tests are ranges, not exact values, because lighting and blending shift what a material's colour
 * becomes. The last test builds its own engine and display, since it has to destroy them in both
 * orders.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/Texture.h"
#include "tests/engine/render/RenderFixture.h"

using namespace eng;
using namespace eng::test;

namespace {

const Color kFloor = Color::rgb(110, 150, 90);
const Color kPanel = Color::rgb(20, 150, 140);

// The panel goes into the list before the text, so the letters land on top of it. Without scaling
// it covers x 10 to 160 and y 10 to 50, which is why other tests sample the plain panel colour at
// (20, 30).
UiDrawList panelWithText(int, int) {
  UiDrawList list;
  UiDrawCommand rect;
  rect.rect = {10, 10, 150, 40};
  rect.color = kPanel;
  rect.cornerRadius = 6;
  list.push_back(rect);
  UiDrawCommand text;
  text.kind = UiDrawCommand::Kind::Text;
  text.rect = rect.rect;
  text.text = "Go To Class";
  text.fontSize = 20;
  text.color = Color::rgb(255, 255, 255);
  list.push_back(text);
  return list;
}

}  // namespace

// The scene every frame check uses: sky above, a floor below, a red box to the right of
// the camera's view, a character, a sign, and an interface panel with text.
TEST_F(RenderTest, SceneFrameShowsSkyGroundBoxAndInterface) {
  DisplaySettings settings;  // full 1280 x 720 so the saved picture is worth looking at
  // open() has already marked the test as failed or skipped when it returns false. Going on would
  // make renderer() dereference a null display.
  if (!open(settings)) return;
  addCamera();
  addMesh("Floor", MeshShape::Plane, {0, 0, 0}, {60, 1, 60}, kFloor, true);
  addMesh("Box", MeshShape::Box, {2.2f, 0.6f, 1}, {1.2f, 1.2f, 1.2f}, Color::rgb(210, 30, 30));
  Object& person = engine.createObject("Person");
  person.setPosition({-1.5f, 0, 0.5f});
  person.setRotation(Quat::euler(0, 200, 0));
  person.addComponent<Humanoid>();
  Object& signObj = engine.createObject("Sign");
  signObj.setPosition({0, 2.6f, 6});
  signObj.setRotation(Quat::euler(0, 180, 0));  // facing the camera
  signObj.addComponent<TextSign>().text = "Classroom 7";
  renderer().setUiSource([](int w, int h) {
    UiDrawList list = panelWithText(w, h);
    // Four times the size puts the panel at x 40 to 640 and y 40 to 200, the block searched for
    // white letters below. The corner radius is not scaled and stays 6.
    for (auto& c : list) c.rect = {c.rect.x * 4, c.rect.y * 4, c.rect.width * 4, c.rect.height * 4}, c.fontSize *= 4;
    return list;
  });

  Frame f = renderFrame();
  ASSERT_EQ(f.width, 1280);
  ASSERT_EQ(f.height, 720);
  std::string path = ::testing::TempDir() + "render-scene.png";
  std::string error;
  ASSERT_TRUE(display->screenshot(path, error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 10000u) << path;
  std::printf("screenshot: %s\n", path.c_str());

  std::set<int> colours;
  // Looks at one pixel in 97, about 9,500 of the 921,600. As 97 does not divide the width of 1280,
  // the samples drift across the columns from row to row instead of following a few vertical
  // lines.
  for (size_t i = 0; i < f.pixels.size(); i += 4 * 97)
    colours.insert(f.pixels[i] << 16 | f.pixels[i + 1] << 8 | f.pixels[i + 2]);
  EXPECT_GT(colours.size(), 100u) << "a blank or flat frame";

  Rgb sky = f.at(1100, 20), ground = f.at(640, 700);
  EXPECT_GT(sky.b, sky.r + 30) << "sky should be blue at the top";
  EXPECT_GT(ground.g, ground.b) << "the floor's green should fill the bottom";
  EXPECT_GT(f.count(0, 0, 1280, 720, isRed), 2000);
  EXPECT_EQ(f.count(0, 0, 640, 720, isRed), 0) << "the box at +X must be on the right half";

  Rgb panel = f.at(60, 60);  // inside the rounded panel, clear of its text
  EXPECT_NEAR(panel.r, 20, 3);
  EXPECT_NEAR(panel.g, 150, 3);
  EXPECT_NEAR(panel.b, 140, 3);
  // With radius 6 the corner's arc is centred on (46, 46). The middle of this pixel, (41.5, 41.5),
  // is about 6.4 px from there, so it lies just outside the panel.
  Rgb corner = f.at(41, 41);  // cut away by the rounded corner
  EXPECT_FALSE(std::abs(corner.g - 150) < 4 && std::abs(corner.b - 140) < 4);
  EXPECT_GT(f.count(40, 40, 640, 200, [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; }), 300)
      << "white letters inside the panel";
  auto plate = [](Rgb c) { return c.r < 50 && c.g > 45 && c.g < 80 && c.b > 100 && c.b < 140; };
  // The bounds start inside out, so if no pixel matches the plate colour x0 stays 1280 and x1
  // stays 0, and the assertion stops the test before the empty box is used.
  int x0 = 1280, y0 = 720, x1 = 0, y1 = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      if (plate(f.at(x, y))) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_LT(x0, x1) << "the sign's blue plate is missing";
  EXPECT_GT(f.count(x0, y0, x1, y1, [](Rgb c) { return c.r > 180 && c.g > 180 && c.b > 180; }), 150)
      << "light lettering on the sign's plate";
  EXPECT_LT(x1 - x0, 400) << "the plate should fit its text, " << x1 - x0 << " px wide";
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RenderTest, ObjectsLandOnTheSideOfTheScreenTheyAreOnFromTheCamera) {
  if (!open()) return;
  // A camera turned to face -Z: world +X is now on its left.
  Camera& cam = addCamera("Main Camera", {0, 1, 6});
  // Replaces the whole rotation from addCamera(), including its 8 degree downward pitch, so the
  // view is level.
  cam.object().setRotation(Quat::euler(0, 180, 0));
  addMesh("Box", MeshShape::Box, {1.5f, 1, 0}, {1, 1, 1}, Color::rgb(220, 20, 20));
  Frame f = renderFrame();
  EXPECT_GT(f.count(0, 0, 160, 180, isRed), 100);
  EXPECT_EQ(f.count(160, 0, 320, 180, isRed), 0);
  // Above the camera's eye line it is drawn in the upper half.
  cam.object().setRotation(Quat::identity());
  // The camera now shares the box's x and sits 2 m below its centre. Row 0 is the top of the
  // frame, so the box belongs in rows 0 to 89; the check for none starts at row 110 to leave a
  // margin.
  cam.object().setPosition({1.5f, -1, -6});
  f = renderFrame();
  EXPECT_GT(f.count(0, 0, 320, 90, isRed), 100);
  EXPECT_EQ(f.count(0, 110, 320, 180, isRed), 0);
}

TEST_F(RenderTest, HighestDepthCameraShowsAndSceneLoadsReplaceCameras) {
  if (!open()) return;
  engine.registerScene("Red", [](Engine& e) {
    Object& o = e.createObject("Cam");
    o.setTag("MainCamera");
    o.addComponent<Camera>().clearColor = Color::rgb(200, 40, 40);
  });
  // The overlay camera has no MainCamera tag, so depth alone must decide that it wins. The two
  // clear colours tell which camera drew the frame.
  engine.registerScene("Blue", [](Engine& e) {
    Object& a = e.createObject("Main");
    a.setTag("MainCamera");
    a.addComponent<Camera>().clearColor = Color::rgb(200, 40, 40);
    Object& b = e.createObject("Overlay");
    auto& cam = b.addComponent<Camera>();
    cam.clearColor = Color::rgb(30, 40, 200);
    cam.depth = 1;
  });
  Frame f = renderFrame();  // no camera yet: black under the interface
  EXPECT_EQ(f.count(0, 0, 320, 180, [](Rgb c) { return c.r + c.g + c.b > 0; }), 0);

  ASSERT_TRUE(engine.loadSceneByName("Red"));
  f = renderFrame();
  EXPECT_GT(f.at(160, 10).r, f.at(160, 10).b);
  ASSERT_TRUE(engine.loadSceneByName("Blue"));  // destroys the red camera during the tick
  f = renderFrame();
  EXPECT_GT(f.at(160, 10).b, f.at(160, 10).r) << "the depth-1 camera draws over the main one";
  // With the overlay off, the main camera's red has to return without loading a scene again.
  engine.findObjectByPath("Overlay")->setActive(false);
  f = renderFrame();
  EXPECT_GT(f.at(160, 10).r, f.at(160, 10).b) << "an inactive camera does not render";
}

TEST_F(RenderTest, StaticGeometryMergesIntoOneDrawAndRebuildsOnlyWhenTheSetChanges) {
  if (!open()) return;
  addCamera();
  addMesh("Floor", MeshShape::Plane, {}, {40, 1, 40}, kFloor, true);
  renderFrame();
  // Both baselines are read after a frame with the floor, so the floor's own merge is already
  // counted and later differences come from the walls alone.
  const int drawsWithFloor = renderer().stats().drawCalls;
  const int rebuilds = renderer().stats().staticRebuilds;
  for (int i = 0; i < 60; ++i)
    addMesh("Wall", i % 2 ? MeshShape::Box : MeshShape::Cylinder, {float(i % 10) - 5, 0.5f, float(i / 10) * 2},
            {0.5f, 1, 0.5f}, Color::rgb(40 * (i % 6), 120, 200), true);
  Frame f = renderFrame();
  // Runs of what is in view and faces the camera go in one draw each, whatever their colours.
  EXPECT_LE(renderer().stats().drawCalls, drawsWithFloor + 30) << "sixty static meshes add a draw each";
  // Sixty additions between two frames cost one rebuild, not sixty.
  EXPECT_EQ(renderer().stats().staticRebuilds, rebuilds + 1);
  renderFrame();
  EXPECT_EQ(renderer().stats().staticRebuilds, rebuilds + 1) << "an unchanged set is not rebuilt";
  // All sixty walls share this name; whichever one is found will do, since hiding one already
  // changes the static set.
  Object* wall = engine.findObjectByPath("Wall");
  wall->setActive(false);
  renderFrame();
  EXPECT_EQ(renderer().stats().staticRebuilds, rebuilds + 2);
}

TEST_F(RenderTest, LowQualityRendersTheSceneSmallerAndStillShowsIt) {
  if (!open()) return;
  engine.app().setQualityLevel(0);
  addCamera();
  addMesh("Box", MeshShape::Box, {2, 1, 2}, {1.5f, 1.5f, 1.5f}, Color::rgb(220, 20, 20));
  renderer().setUiSource(panelWithText);
  Frame f = renderFrame();
  // 192 is 60 % of the 320 px window width.
  EXPECT_EQ(renderer().stats().sceneWidth, 192);
  EXPECT_EQ(f.width, 320) << "the frame itself keeps the window size";
  EXPECT_GT(f.count(160, 0, 320, 180, isRed), 100);
  Rgb panel = f.at(20, 30);  // the interface is drawn at full resolution on top
  EXPECT_NEAR(panel.g, 150, 3);
  engine.app().setQualityLevel(2);
  renderFrame();
  EXPECT_EQ(renderer().stats().sceneWidth, 320);
}

TEST_F(RenderTest, InterfacePicturesReuploadWhenTheirRevisionGrows) {
  if (!open()) return;
  TexturePtr picture = makeSolidTexture(4, 4, 250, 0, 0);
  // The source captures the texture pointer by reference and hands over the same texture each
  // frame, so only its revision can tell the renderer that the pixels changed. The samples at
  // (150, 90) are the middle of the image's rectangle.
  renderer().setUiSource([&](int, int) {
    UiDrawCommand image;
    image.kind = UiDrawCommand::Kind::Image;
    image.rect = {100, 50, 100, 80};
    image.texture = picture;
    return UiDrawList{image};
  });
  EXPECT_TRUE(isRed(renderFrame().at(150, 90)));
  // Turns red into green in memory but leaves the revision alone on purpose, to show that edited
  // pixels by themselves do not reach the screen.
  for (size_t i = 0; i < picture->pixels.size(); i += 4) picture->pixels[i] = 0, picture->pixels[i + 1] = 250;
  EXPECT_TRUE(isRed(renderFrame().at(150, 90))) << "same revision: the uploaded copy stays";
  ++picture->revision;
  Rgb c = renderFrame().at(150, 90);
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.r, 20);
}

TEST_F(RenderTest, MissingFontLogsThePathAndSignsStayBlankPlates) {
  DisplaySettings settings = smallDisplay();
  settings.fontPath = "/nonexistent/NoSuchFont.ttf";
  if (!open(settings)) return;
  // The error must arrive while the display opens, before any frame. Asserting the count also
  // keeps errors[0] below from reading an empty list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("/nonexistent/NoSuchFont.ttf"), std::string::npos) << errors[0];
  addCamera("Main Camera", {0, 1, -4});
  Object& signObj = engine.createObject("Sign");
  signObj.setPosition({0, 1, 0});
  signObj.setRotation(Quat::euler(0, 180, 0));
  auto& sign = signObj.addComponent<TextSign>();
  sign.text = "Library";
  // A red plate lets isRed find the sign even though no lettering can be drawn on it.
  sign.background = Color::rgb(200, 20, 20);
  renderer().setUiSource(panelWithText);  // text without a font is skipped, the panel still drawn
  Frame f = renderFrame();
  EXPECT_GT(f.count(0, 0, 320, 180, isRed), 300);
  EXPECT_NEAR(f.at(20, 30).g, 150, 3);
}

TEST_F(RenderTest, PunchingCharacterReachesFurtherForwardThanAStandingOne) {
  if (!open()) return;
  // Seen from the side, a punch shows as shirt-coloured pixels ahead of the body.
  Camera& cam = addCamera("Main Camera", {4, 1.3f, 0});
  cam.object().setRotation(Quat::euler(0, -90, 0));  // looking along -X: the character's +Z is on the right
  auto controller = std::make_shared<AnimatorController>();
  controller->states = {{"Idle", 1, true}, {"ElbowPunch", 0.8f, false}};
  Object& o = engine.createObject("Fighter");
  Humanoid& h = o.addComponent<Humanoid>();
  h.shirt = Color::rgb(220, 20, 20);
  // Dark legs keep a striding or shifted leg from counting as reach; only the shirt colour should
  // pass isRed.
  h.legs = Color::rgb(20, 20, 20);
  Animator& anim = o.addComponent<Animator>();
  anim.controller = controller;
  // Scans columns from the right edge and returns how far the first one with red lies from the
  // middle: column 190 of 320 gives 30. No red at all gives 0, which is why standing must be above
  // 0 for the comparison to mean anything.
  auto reach = [](const Frame& f) {
    for (int x = f.width - 1; x >= 0; --x)
      if (f.count(x, 0, x + 1, f.height, isRed) > 0) return x - f.width / 2;
    return 0;
  };
  int standing = reach(renderFrame());
  anim.play("ElbowPunch");
  // At 60 ticks a second, 24 ticks are 0.4 s of the 0.8 s state. The renderFrame() after the loop
  // adds one more tick.
  for (int i = 0; i < 24; ++i) engine.tick();  // half of the strike: fully extended
  int punching = reach(renderFrame());
  EXPECT_GT(standing, 0);
  EXPECT_GT(punching, standing + 10) << "standing reach " << standing << " px, punching " << punching << " px";
}

// A person between the camera and what it watches fades: solid, the red shirt covers the wall
// behind; faded, the wall shows through and the shirt's colour is only a tint; at 0, nothing.
TEST_F(RenderTest, AFadedPersonLetsTheWallBehindShowThrough) {
  if (!open()) return;
  Camera& cam = addCamera("Main Camera", {0, 1.2f, -2.5f});
  cam.object().setRotation(Quat::identity());
  addMesh("Wall", MeshShape::Box, {0, 1.5f, 2}, {8, 3, 0.2f}, Color::rgb(30, 160, 220), true);
  Object& o = engine.createObject("Student");
  o.setRotation(Quat::euler(0, 180, 0));
  Humanoid& h = o.addComponent<Humanoid>();
  h.shirt = Color::rgb(220, 20, 20);
  // Each call renders a new frame, so it measures the opacity set just before it.
  auto red = [&] { return renderFrame().count(0, 0, 320, 180, isRed); };
  const int solid = red();
  h.opacity = 0.3f;
  const int faded = red();
  h.opacity = 0;
  const int gone = red();
  EXPECT_GT(solid, 300) << "the shirt in view";
  EXPECT_LT(faded, solid / 4) << "faded, the shirt no longer reads as red";
  EXPECT_EQ(gone, 0);
  h.opacity = 0.3f;
  const Frame f = renderFrame();
  int tinted = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) {
      const Rgb c = f.at(x, y);
      // The bare wall has far less red than green and fails the first condition, while the solid
      // shirt has too little blue for the second. Only a mix of both counts.
      tinted += c.r > c.g + 10 && c.b > 60;  // the wall's blue with red over it
    }
  EXPECT_GT(tinted, 50) << "a see-through figure, not a hole";
}

TEST_F(RenderTest, ScreenshotReportsWhyItCannotBeTaken) {
  if (!open()) return;
  std::string error;
  // Nothing has ticked yet, so there is no picture to save and the reason must say so.
  EXPECT_FALSE(display->screenshot(::testing::TempDir() + "early.png", error));
  EXPECT_EQ(error, "no frame has been rendered yet");
  engine.tick();
  display->present();  // the frame stays readable after the swap
  EXPECT_FALSE(display->screenshot("/nonexistent-dir/shot.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);
  EXPECT_TRUE(display->screenshot(::testing::TempDir() + "after-present.png", error)) << error;
  EXPECT_NE(display->description().find("offscreen / "), std::string::npos) << display->description();
}

// Covers both orders of destruction, since the engine owns the renderer while the display owns
// what it draws with. Neither side may touch the other once it is gone.
TEST(DisplayLifetimeTest, EngineOrDisplayMayGoFirst) {
  {
    auto engine = std::make_unique<Engine>();
    engine->log().setEcho(false);
    std::unique_ptr<Display> display;
    if (!openOffscreen(*engine, smallDisplay(), display)) return;
    engine->tick();
    // The display must notice that its renderer went with the engine: present() has to be harmless
    // and screenshot() has to return false.
    engine.reset();  // takes the renderer with it
    EXPECT_EQ(display->renderer(), nullptr);
    display->present();
    std::string error;
    EXPECT_FALSE(display->screenshot(::testing::TempDir() + "gone.png", error));
  }
  Engine engine;
  engine.log().setEcho(false);
  std::unique_ptr<Display> display;
  if (!openOffscreen(engine, smallDisplay(), display)) return;
  // The pointer is taken before the display goes, because afterwards there is no display to ask.
  // It stays valid as the engine still owns the renderer.
  Renderer* renderer = display->renderer();
  display.reset();  // the renderer stays in the engine but has nothing left to draw with
  EXPECT_FALSE(renderer->gpuReady());
  // Nothing is checked afterwards; the test passes if ticking with a renderer that has lost its
  // display does not crash.
  engine.runFrames(3);
}
