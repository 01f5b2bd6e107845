#include <gtest/gtest.h>

#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

using namespace eng;

namespace {

class UiTest : public ::testing::Test {
 protected:
  Engine engine;
  UiSystem* ui = &engine.addSystem(std::make_unique<UiSystem>(engine));
  Object* root = nullptr;
  void SetUp() override {
    engine.buildObjects([&](Engine& e) { root = &ui::canvas(e, "Canvas"); });
  }
};

struct LayoutCase {
  const char* what;
  ui::Layout layout;
  int w, h;
  ScreenRect expected;
};

TEST_F(UiTest, PointAndStretchAnchorsResolveForTwoWindowSizes) {
  // Reference 1280x720; at 2560x1440 everything doubles, at 1280x1440 the blended scale is sqrt(2).
  const LayoutCase cases[] = {
      {"centred point", ui::Layout::centered({200, 100}), 1280, 720, {540, 310, 200, 100}},
      {"centred point, double screen", ui::Layout::centered({200, 100}), 2560, 1440, {1080, 620, 400, 200}},
      {"top-right corner pivot", ui::Layout::at({1, 1}, {100, 50}, {-10, -10}, {1, 1}), 1280, 720, {1170, 10, 100, 50}},
      {"bottom-left with offset", ui::Layout::at({0, 0}, {100, 50}, {20, 30}, {0, 0}), 1280, 720, {20, 640, 100, 50}},
      {"stretch with insets", ui::Layout::fill(10, 20, 30, 40), 1280, 720, {10, 40, 1240, 660}},
      {"stretch, tall screen", ui::Layout::fill(), 1280, 1440, {0, 0, 1280, 1440}},
  };
  for (const auto& c : cases) {
    Object& o = ui::rect(*root, c.what, c.layout);
    ScreenRect r = o.getComponent<RectTransform>()->screenRect(c.w, c.h);
    EXPECT_NEAR(r.x, c.expected.x, 0.01) << c.what;
    EXPECT_NEAR(r.y, c.expected.y, 0.01) << c.what;
    EXPECT_NEAR(r.width, c.expected.width, 0.01) << c.what;
    EXPECT_NEAR(r.height, c.expected.height, 0.01) << c.what;
  }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentAndInheritItsScale) {
  Object& panel = ui::rect(*root, "Panel", ui::Layout::centered({400, 200}));
  panel.getComponent<RectTransform>()->scale = {0.5f, 0.5f};
  Object& child = ui::rect(panel, "Child", ui::Layout::at({1, 1}, {100, 100}, {}, {1, 1}));
  ScreenRect r = child.getComponent<RectTransform>()->screenRect(1280, 720);
  // Panel on screen: 200x100 around (640,360) -> top-right corner at (740, 310).
  EXPECT_NEAR(r.x, 690, 0.01);
  EXPECT_NEAR(r.y, 310, 0.01);
  EXPECT_NEAR(r.width, 50, 0.01);
}

TEST_F(UiTest, APanelScaledToZeroDrawsNothingAndItsTextsShrinkWithIt) {
  Object& panel = ui::rect(*root, "Panel", ui::Layout::centered({400, 200}));
  ui::image(panel, "Back", ui::Layout::fill(), Color{});
  ui::text(panel, "Label", ui::Layout::fill(), "NEW", 40);
  panel.getComponent<RectTransform>()->scale = {0.5f, 0.5f};
  UiDrawList half = ui->buildDrawList(1280, 720);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_FLOAT_EQ(half[1].fontSize, 20);
  panel.getComponent<RectTransform>()->scale = {0, 0};
  EXPECT_TRUE(ui->buildDrawList(1280, 720).empty());
}

TEST_F(UiTest, ClickGoesToTopmostInteractableButtonOnly) {
  int lower = 0, upper = 0;
  UiButton& a = ui::button(*root, "Lower", ui::Layout::centered({200, 200}), Color{});
  UiButton& b = ui::button(*root, "Upper", ui::Layout::centered({100, 100}), Color{}, "label");
  a.onClick.add({&lower, {}}, [&] { ++lower; });
  b.onClick.add({&upper, {}}, [&] { ++upper; });
  engine.tick();
  ui->pointerDown(640, 360);
  ui->pointerUp(640, 360);  // lands on the label, a child of Upper
  ui->pointerDown(545, 360);
  ui->pointerUp(545, 360);  // only Lower is there
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 1);
  b.interactable = false;
  ui->pointerDown(640, 360);
  ui->pointerUp(640, 360);
  EXPECT_EQ(upper, 1) << "a non-interactable button ignores the click";
  EXPECT_EQ(lower, 1) << "and does not pass it to what is behind";
}

TEST_F(UiTest, FullScreenDialogBlocksTapsOnButtonsBehindIt) {
  int clicks = 0;
  UiButton& b = ui::button(*root, "Play", ui::Layout::centered({100, 100}), Color{});
  b.onClick.add({&clicks, {}}, [&] { ++clicks; });
  UiImage& dialog = ui::image(*root, "Dialog", ui::Layout::fill(), Color::rgb(0, 0, 0, 128));
  engine.tick();
  EXPECT_NE(ui->tap(b).find("covered by Canvas/Dialog"), std::string::npos);
  dialog.object().setActive(false);
  EXPECT_EQ(ui->tap(b), "");
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui->findButton("Canvas/Play"), &b);
}

TEST_F(UiTest, JoystickDragSetsAxes) {
  ui::joystick(*root, "Stick", ui::Layout::at({0, 0}, {200, 200}, {150, 150}));
  engine.tick();
  // Centre at (150, 720-150) on screen; drag fully right and up.
  ui->pointerDown(150, 570);
  ui->pointerMove(400, 570);
  EXPECT_FLOAT_EQ(engine.input().getAxis("Horizontal"), 1);
  ui->pointerMove(150, 520);
  EXPECT_NEAR(engine.input().getAxis("Vertical"), 0.5, 1e-4);
  ui->pointerUp(150, 520);
  EXPECT_EQ(engine.input().getAxis("Vertical"), 0);
}

TEST_F(UiTest, JoystickKnobShowsTheAxesWhateverMovesThem) {
  UiJoystick& stick = ui::joystick(*root, "Stick", ui::Layout::at({0, 0}, {200, 200}, {150, 150}));
  engine.tick();
  engine.input().setAxis("Horizontal", InputSource::Keyboard, 1);
  engine.input().setAxis("Vertical", InputSource::Bot, -0.5f);
  engine.tick();
  // Base 200, knob 80: the knob's centre travels up to 60 units from the middle.
  EXPECT_FLOAT_EQ(stick.knob->anchoredPosition.x, 60);
  EXPECT_FLOAT_EQ(stick.knob->anchoredPosition.y, -30);
}

}  // namespace
