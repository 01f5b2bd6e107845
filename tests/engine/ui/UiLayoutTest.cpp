/*
 * Drives the interface through a real engine without opening a display: tests build objects under
 * one canvas, feed pointer events or axis values, and read back rectangles, draw commands, axes
 * and click counts. Screen positions grow downwards from the top-left corner, while anchors and
 * offsets grow upwards from the bottom-left, so expected values often flip y. Pointer tests assume
 * a 1280x720 screen, whose centre is (640, 360).
 */
#include <gtest/gtest.h>

#include "engine/ui/Motion.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

using namespace eng;

namespace {

class UiTest : public ::testing::Test {
 protected:
  Engine engine;
  // This initialiser uses the engine, so the engine must stay declared above it. The engine
  // receives ownership of the system, and this pointer only borrows it.
  UiSystem* ui = &engine.addSystem(std::make_unique<UiSystem>(engine));
  Object* root = nullptr;
  void SetUp() override {
    engine.buildObjects([&](Engine& e) { root = &ui::canvas(e, "Canvas"); });
  }
};

// The label names both the object built for the case and the failure message, and the expected
// rectangle is in screen pixels.
struct LayoutCase {
  const char* what;
  ui::Layout layout;
  int w, h;
  ScreenRect expected;
};

// The pivot is the point of the rectangle that lands on anchor plus offset. For the top-right case
// the right edge is 1280 - 10 = 1270, so x is 1270 - 100 = 1170, and y is 10. The insets of fill
// run left, bottom, right, top: 10, 20, 30, 40 leave 1280 - 40 = 1240 by 720 - 60 = 660, starting
// at (10, 40).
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
  // The child's pivot is its own top-right corner, so it extends left and down from the panel's
  // corner: its 100 units shrink to 50 pixels, x is 740 - 50 = 690 and the top stays at 310.
  EXPECT_NEAR(r.y, 310, 0.01);
  EXPECT_NEAR(r.width, 50, 0.01);
}

TEST_F(UiTest, APanelScaledToZeroDrawsNothingAndItsTextsShrinkWithIt) {
  Object& panel = ui::rect(*root, "Panel", ui::Layout::centered({400, 200}));
  ui::image(panel, "Back", ui::Layout::fill(), Color{});
  ui::text(panel, "Label", ui::Layout::fill(), "NEW", 40);
  panel.getComponent<RectTransform>()->scale = {0.5f, 0.5f};
  UiDrawList half = ui->buildDrawList(1280, 720);
  // The plain panel adds no command of its own, which leaves the image first and the text after
  // it, at 40 * 0.5 = 20.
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
  // Lower spans x 540 to 740 and Upper 590 to 690, so 545 misses Upper.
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
  // A tap that cannot reach its button returns a text naming what covers it by path; an empty
  // string means the click went through. The dialog was added after the button, so it lies on top.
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
  // The pointer is 250 pixels from the centre, beyond the reach of 100, so the axis is held at 1.
  EXPECT_FLOAT_EQ(engine.input().getAxis("Horizontal"), 1);
  ui->pointerMove(150, 520);
  // Going from 570 to 520 is 50 pixels up the screen, half the reach, and up counts as positive.
  EXPECT_NEAR(engine.input().getAxis("Vertical"), 0.5, 1e-4);
  ui->pointerUp(150, 520);
  // The release happens at the deflected position, yet the axis must fall back to zero.
  EXPECT_EQ(engine.input().getAxis("Vertical"), 0);
}

TEST_F(UiTest, JoystickKnobShowsTheAxesWhateverMovesThem) {
  UiJoystick& stick = ui::joystick(*root, "Stick", ui::Layout::at({0, 0}, {200, 200}, {150, 150}));
  engine.tick();
  // No pointer touches the stick here: the axes are set directly from two other sources, and the
  // knob has to follow after the next tick.
  engine.input().setAxis("Horizontal", InputSource::Keyboard, 1);
  engine.input().setAxis("Vertical", InputSource::Bot, -0.5f);
  engine.tick();
  // Base 200, knob 80: the knob's centre travels up to 60 units from the middle.
  EXPECT_FLOAT_EQ(stick.knob->anchoredPosition.x, 60);
  // Half of the 60 units of travel, negative because anchored positions grow upwards.
  EXPECT_FLOAT_EQ(stick.knob->anchoredPosition.y, -30);
}

}  // namespace

namespace {

// The face of a raised button is the command drawn in its own colour's middle shade.
const UiDrawCommand* labelOf(const UiDrawList& list) {
  // The result points into the list passed in, so it is valid only as long as that list, and it is
  // null when the list has no text.
  for (const UiDrawCommand& c : list)
    if (c.kind == UiDrawCommand::Kind::Text) return &c;
  return nullptr;
}

}  // namespace

TEST_F(UiTest, ARaisedButtonPressesDownWhileHeldAndClicksOnRelease) {
  int clicks = 0;
  UiButton& b = ui::button(*root, "Go", ui::Layout::centered({200, 80}), Color::rgb(60, 170, 90), "Go");
  b.onClick.add(HandlerKey{this}, [&] { ++clicks; });
  engine.tick();
  // The draw list is a temporary that dies at the end of this statement, so the position is copied
  // out at once.
  const float upY = labelOf(ui->buildDrawList(1280, 720))->rect.y;

  ui->pointerDown(640, 360);
  EXPECT_TRUE(b.pressed_);
  EXPECT_EQ(clicks, 0) << "a press alone clicks nothing";
  UiDrawList held = ui->buildDrawList(1280, 720);
  EXPECT_GT(labelOf(held)->rect.y, upY + 2) << "the label sinks with the face";
  ui->pointerUp(640, 360);
  EXPECT_FALSE(b.pressed_);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(labelOf(ui->buildDrawList(1280, 720))->rect.y, upY, 0.01) << "and rises again";

  // Released away from it: no click, and the press state still clears.
  ui->pointerDown(640, 360);
  // The button covers x 540 to 740 and y 320 to 400, so this release is well outside it.
  ui->pointerUp(10, 10);
  EXPECT_FALSE(b.pressed_);
  EXPECT_EQ(clicks, 1);

  // Hover lights the face only while the mouse is over it.
  ui->pointerHover(640, 360);
  EXPECT_TRUE(b.hovered_);
  ui->pointerHover(10, 10);
  EXPECT_FALSE(b.hovered_);
}

TEST_F(UiTest, ASidewaysDragOverASwipeAreaSwipesAndClicksNothing) {
  Object& area = ui::image(*root, "Area", ui::Layout::fill(), Color{}).object();
  std::vector<int> swipes;
  // The swipe handler sits on the area while the presses land on its child card, so the gesture
  // has to be noticed through the button.
  area.addComponent<UiSwipe>().onSwipe.add(HandlerKey{this}, [&](int d) { swipes.push_back(d); });
  int clicks = 0;
  ui::button(area, "Card", ui::Layout::centered({300, 300}), Color::rgb(60, 120, 220))
      .onClick.add(HandlerKey{this}, [&] { ++clicks; });
  engine.tick();
  const struct {
    float fromX, toX, toY;
    std::vector<int> swipes;
    int clicks;
  } cases[] = {
      {760, 520, 370, {1}, 0},   // finger to the left: what lies right comes in
      {520, 760, 350, {-1}, 0},  // to the right
      {640, 660, 360, {}, 1},    // a wobble is a tap
      {640, 720, 600, {}, 0},    // mostly downwards: neither (it ends off the card)
  };
  // The card covers x 490 to 790 and y 210 to 510, so each press starts on it. The two swipes also
  // end on it, which shows that the sideways movement itself cancels the click. The last drag
  // moves 80 across and 240 down and ends at y 600, below the card.
  for (const auto& c : cases) {
    swipes.clear();
    clicks = 0;
    ui->pointerDown(c.fromX, 360);
    ui->pointerMove(c.toX, c.toY);
    ui->pointerUp(c.toX, c.toY);
    EXPECT_EQ(swipes, c.swipes) << c.fromX << " -> " << c.toX;
    EXPECT_EQ(clicks, c.clicks) << c.fromX << " -> " << c.toX;
  }
}

TEST_F(UiTest, APanelEasesInOnRealTimeWhileTheGameStandsStill) {
  Object& panel = ui::image(*root, "Panel", ui::Layout::centered({400, 300}), Color::rgb(30, 40, 70)).object();
  panel.addComponent<UiTransition>();
  // Hiding the panel before the first tick makes the later activation a fresh appearance, and by
  // then game time is stopped.
  panel.setActive(false);
  engine.tick();
  engine.setTimeScale(0);
  panel.setActive(true);
  auto panelCommand = [&] {
    UiDrawList l = ui->buildDrawList(1280, 720);
    // The panel is the only thing drawn, so the last command is its own; an empty list yields a
    // default command instead of reading past the end.
    return l.empty() ? UiDrawCommand{} : l.back();
  };
  engine.tick();
  UiDrawCommand early = panelCommand();
  EXPECT_LT(early.color.a, 0.5f) << "just shown: still fading in";
  EXPECT_LT(early.rect.width, 400) << "and still growing";
  EXPECT_NE(ui->hitTest(640, 360), nullptr) << "it takes taps from the first frame";
  for (int i = 0; i < 20; ++i) engine.tick();  // a third of a second of real time
  UiDrawCommand settled = panelCommand();
  EXPECT_FLOAT_EQ(settled.color.a, 1);
  EXPECT_NEAR(settled.rect.width, 400, 0.01);

  // Hidden: gone from hit tests at once, while its picture fades away.
  panel.setActive(false);
  engine.tick();
  // Input and drawing part ways here: the inactive panel stops taking hits while the draw list
  // still carries it.
  EXPECT_EQ(ui->hitTest(640, 360), nullptr);
  UiDrawCommand fading = panelCommand();
  EXPECT_GT(fading.color.a, 0.0f);
  EXPECT_LT(fading.color.a, 1.0f);
  // Twenty more ticks outlast the fade, after which the panel leaves no command at all.
  for (int i = 0; i < 20; ++i) engine.tick();
  EXPECT_TRUE(ui->buildDrawList(1280, 720).empty());
}
