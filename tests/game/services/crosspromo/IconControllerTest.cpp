// The rotating promotion icon: placements per screen, the anchor presets, the real-time
// rotation, the tap and the close button.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "tests/game/services/crosspromo/DisplayFixture.h"

using namespace cptest;

namespace {

class IconControllerTest : public DisplayFixture {};

TEST_F(IconControllerTest, NothingShowsBeforeAList) {
  CrossPromoClientController* c = CrossPromoClientController::Instance();
  ASSERT_NE(c, nullptr);
  c->ShowIcons(ScreeName::MainMenu);
  // Long enough for two five-second steps, so a rotation running without a list would have had its
  // chance to show something.
  engine->runFor(12);
  EXPECT_FALSE(object("CrossPromoPanel").activeSelf());
  // Scale and active state are separate: ShowIcons has scaled the panel up, yet it stays inactive
  // while there is no game to show.
  EXPECT_EQ(rectOf("CrossPromoPanel").scale, (eng::Vec2{1, 1}));
  EXPECT_FALSE(object("CrossPromoIcon").getComponent<eng::UiImage>()->enabled());
  EXPECT_FALSE(object("CrossPromoBadge").getComponent<eng::UiImage>()->enabled());
}

TEST_F(IconControllerTest, RotatesEveryFiveRealSecondsWhilePausedAndATapOpensTheGameShown) {
  engine->setTimeScale(0);
  CrossPromoClientController* c = CrossPromoClientController::Instance();
  c->ShowIcons(ScreeName::MainMenu);
  CrossPromotionServerController::_onCrossPromoIconLoaded.raise(games(3));
  // The fixture cleared the log after its setup, so the arrival of the list must be the only thing
  // logged so far.
  EXPECT_EQ(zkLines(), (std::vector<std::string>{"I CrossPromoClientController: onCrossPromoIconLoaded"}));
  EXPECT_TRUE(visible("CrossPromoIcon"));
  EXPECT_TRUE(visible("CrossPromoBadge"));

  std::vector<int> shown;
  // Samples fall midway between steps, at 2.5, 7.5, 12.5, 17.5 and 22.5 seconds. With three games
  // that is 1, 2, 3, then round to 1 and 2.
  engine->runFor(2.5);
  shown.push_back(shownWidth("CrossPromoIcon"));
  engine->runFor(5);
  shown.push_back(shownWidth("CrossPromoIcon"));
  // Taps at 7.5 seconds, while game 2 is shown. The samples after it carry on with 3, so the tap
  // leaves the rotation alone.
  EXPECT_EQ(tap("CrossPromoIcon"), "");
  for (int i = 0; i < 3; ++i) {
    engine->runFor(5);
    shown.push_back(shownWidth("CrossPromoIcon"));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1, 2}));
  EXPECT_EQ(opened, (std::vector<std::string>{storePage("com.zk.game2")}));
  EXPECT_EQ(reported(), (std::vector<std::string>{"cp_icon_clk_com.zk.game2"}));
}

TEST_F(IconControllerTest, AOneGameListShowsThatGameAtEveryStep) {
  CrossPromotionServerController::_onCrossPromoIconLoaded.raise(games(1));
  // Checks at 0, 5 and 10 seconds: with one entry, each step has to wrap back to index 0 instead
  // of running past the end.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CrossPromoClientController::Instance()->currentPackage, "com.zk.game1");
    EXPECT_EQ(CrossPromoClientController::Instance()->currentIndex, 0);
    engine->runFor(5);
  }
}

TEST_F(IconControllerTest, ShowIconsPlacesThePanelByScreen) {
  CrossPromoClientController* c = CrossPromoClientController::Instance();
  using S = StatusOfCrossButtonShow;
  // Each entry gives the screen, whether the close button shows, the anchor preset, the offset and
  // the size. All four differ in preset, offset and size, so a mix-up between screens would show.
  c->_crossPromoModel = {
      {ScreeName::MainMenu, S::YES, AnchorPresets::TopRight, {-20, -20, 5}, {150, 150}},
      {ScreeName::Loading, S::NO, AnchorPresets::BottomLeft, {10, 10, 0}, {80, 80}},
      {ScreeName::GamePlay, S::NO, AnchorPresets::TopLeft, {0, 0, 0}, {90, 90}},
      {ScreeName::ItemSelection, S::NO, AnchorPresets::MiddleCenter, {30, -40, 0}, {100, 60}},
  };
  eng::RectTransform& rt = rectOf("CrossPromoPanel");

  c->ShowIcons(ScreeName::MainMenu);
  EXPECT_EQ(rt.anchorMin, (eng::Vec2{1, 1}));
  EXPECT_EQ(rt.anchorMax, (eng::Vec2{1, 1}));
  EXPECT_EQ(rt.pivot, (eng::Vec2{1, 1}));
  EXPECT_EQ(rt.scale, (eng::Vec2{1, 1}));
  // The pivot is the panel's own top-right corner, so the offset moves that corner: 1280 - 20 =
  // 1260 and 720 - 20 = 700. With a centred pivot the right edge would lie at 1260 + 75 = 1335.
  eng::CanvasRect r = rt.canvasRect();  // 20 units in from the top-right corner of 1280 x 720
  EXPECT_FLOAT_EQ(r.xMax(), 1260);
  EXPECT_FLOAT_EQ(r.yMax(), 700);
  EXPECT_FLOAT_EQ(r.width, 150);
  EXPECT_FLOAT_EQ(r.height, 150);
  EXPECT_TRUE(object("CrossPromoClose").activeSelf());

  c->HideIcons();
  // HideIcons works through the scale, so a later ShowIcons has to set it back to 1 as well as
  // place the panel.
  EXPECT_EQ(rt.scale, (eng::Vec2{0, 0}));
  c->ShowIcons(ScreeName::ItemSelection);
  EXPECT_EQ(rt.pivot, (eng::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(rt.anchoredPosition, (eng::Vec2{30, -40}));
  EXPECT_EQ(rt.sizeDelta, (eng::Vec2{100, 60}));
  EXPECT_FALSE(object("CrossPromoClose").activeSelf());

  // A screen without a placement only scales the panel back up.
  c->HideIcons();
  c->ShowIcons(static_cast<ScreeName>(7));
  EXPECT_EQ(rt.anchoredPosition, (eng::Vec2{30, -40}));
  EXPECT_EQ(rt.scale, (eng::Vec2{1, 1}));
  // Keeps only the MainMenu and Loading placements. GamePlay now has none, so the panel stays at
  // ItemSelection's 100 x 60 instead of taking 90 x 90.
  c->_crossPromoModel.resize(2);
  c->ShowIcons(ScreeName::GamePlay);
  EXPECT_EQ(rt.sizeDelta, (eng::Vec2{100, 60}));
}

TEST_F(IconControllerTest, ClosedStaysHiddenThroughShowIconsAndRotation) {
  CrossPromoClientController* c = CrossPromoClientController::Instance();
  CrossPromotionServerController::_onCrossPromoIconLoaded.raise(games(2));
  c->ShowIcons(ScreeName::MainMenu);
  ASSERT_EQ(tap("CrossPromoClose"), "");
  // Closing sets this flag and deactivates the panel, whereas HideIcons only changes the scale.
  // That is why the hide and show pair below must not bring the panel back.
  EXPECT_TRUE(c->HideFlag);
  EXPECT_FALSE(object("CrossPromoPanel").activeSelf());
  EXPECT_FALSE(object("CrossPromoClose").activeSelf());

  c->HideIcons();
  c->ShowIcons(ScreeName::GamePlay);
  // Crosses the steps at 5 and 10 seconds, either of which could wrongly reactivate the panel
  // while it moves to the next game.
  engine->runFor(11);
  EXPECT_FALSE(object("CrossPromoPanel").activeSelf());
  EXPECT_EQ(c->currentPackage, "com.zk.game1");  // the rotation went on: 1, 2, 1

  // Called directly here to end the closed state. The five seconds after it take in one more
  // rotation step, which must leave the panel shown.
  c->ShowIconsAfterHiddenInterval();
  EXPECT_TRUE(object("CrossPromoPanel").activeSelf());
  engine->runFor(5);
  EXPECT_TRUE(object("CrossPromoPanel").activeSelf());
}

TEST_F(IconControllerTest, OneControllerAcrossSceneLoadsAndLaterCopiesDestroyThemselves) {
  CrossPromoClientController* first = CrossPromoClientController::Instance();
  CrossPromotionServerController::_onCrossPromoIconLoaded.raise(games(3));
  // This scene builds the same services a second time, so each controller meets a copy of itself
  // when the scene loads.
  engine->registerScene("Menus", [](eng::Engine& e) { buildCrossPromoServices(e); });
  ASSERT_TRUE(engine->loadSceneByName("Menus"));
  // Lets the copies start up and destroy themselves before anything is counted.
  engine->runFrames(2);
  EXPECT_EQ(CrossPromoClientController::Instance(), first);
  // The argument includes inactive objects, so a copy that was merely switched off would still be
  // counted.
  EXPECT_EQ(engine->findObjectsOfType<CrossPromoClientController>(true).size(), 1u);
  EXPECT_EQ(engine->findObjectsOfType<CrossPromoInterstitial>(true).size(), 1u);
  EXPECT_EQ(engine->findObjectsOfType<CrossPromoBanner>(true).size(), 1u);
  EXPECT_EQ(engine->findObjectsOfType<CrossPromotionServerController>(true).size(), 1u);
  // The copy's handler is gone with it: a list reaches the first controller only, once.
  EXPECT_EQ(CrossPromotionServerController::_onCrossPromoIconLoaded.size(), 1u);
  // The list was raised before the scene load. One step on from game 1 shows that the first
  // controller kept both its list and its rotation.
  engine->runFor(5);
  EXPECT_EQ(first->currentPackage, "com.zk.game2");
}

struct AnchorCase {
  AnchorPresets preset;
  eng::Vec2 min, max, pivot;
};

TEST(SetAnchorTest, EachPresetSetsItsAnchorsAndOnlyTheNamedPivots) {
  // None of these numbers is 0, 0.5 or 1, the values the presets write, so a field left alone
  // cannot be mistaken for one that was set.
  const eng::Vec2 m0{0.2f, 0.3f}, m1{0.4f, 0.6f}, p0{0.7f, 0.8f};  // "unchanged" shows as these
  // Rows with p0 expect the pivot to stay: BottomCenter and the stretch presets. BottomStretch and
  // the out-of-range 17 expect no change at all.
  const AnchorCase cases[] = {
      {AnchorPresets::TopLeft, {0, 1}, {0, 1}, {0, 1}},
      {AnchorPresets::TopCenter, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
      {AnchorPresets::TopRight, {1, 1}, {1, 1}, {1, 1}},
      {AnchorPresets::MiddleLeft, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
      {AnchorPresets::MiddleCenter, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {AnchorPresets::MiddleRight, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
      {AnchorPresets::BottomLeft, {0, 0}, {0, 0}, {0, 0}},
      {AnchorPresets::BottomCenter, {0.5f, 0}, {0.5f, 0}, p0},
      {AnchorPresets::BottomRight, {1, 0}, {1, 0}, {1, 0}},
      {AnchorPresets::BottomStretch, m0, m1, p0},
      {AnchorPresets::VertStretchLeft, {0, 0}, {0, 1}, p0},
      {AnchorPresets::VertStretchRight, {1, 0}, {1, 1}, p0},
      {AnchorPresets::VertStretchCenter, {0.5f, 0}, {0.5f, 1}, p0},
      {AnchorPresets::HorStretchTop, {0, 1}, {1, 1}, p0},
      {AnchorPresets::HorStretchMiddle, {0, 0.5f}, {1, 0.5f}, p0},
      {AnchorPresets::HorStretchBottom, {0, 0}, {1, 0}, p0},
      {AnchorPresets::StretchAll, {0, 0}, {1, 1}, p0},
      {static_cast<AnchorPresets>(17), m0, m1, p0},
  };
  for (const AnchorCase& c : cases) {
    // A fresh rectangle for each case, so nothing set by one preset carries over into the next.
    eng::RectTransform rt;
    rt.anchorMin = m0;
    rt.anchorMax = m1;
    rt.pivot = p0;
    rt.anchoredPosition = {3, 4};
    rt.sizeDelta = {50, 60};
    // The 7 and 9 must not reach the rectangle: position and size are expected to stay at {3, 4}
    // and {50, 60} for every preset.
    SetAnchor(rt, c.preset, 7, 9);
    SCOPED_TRACE(int(c.preset));
    EXPECT_EQ(rt.anchorMin, c.min);
    EXPECT_EQ(rt.anchorMax, c.max);
    EXPECT_EQ(rt.pivot, c.pivot);
    EXPECT_EQ(rt.anchoredPosition, (eng::Vec2{3, 4}));
    EXPECT_EQ(rt.sizeDelta, (eng::Vec2{50, 60}));
  }
}

}  // namespace
