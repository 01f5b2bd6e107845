// The screens as laid out on the window sizes players have: nothing on the main menu
// sits on anything else (title, tagline, buttons, the new-games corner, the promotion
// icon and the ad banner's strip), and on the gameplay dialogs the promotion icon keeps
// off the clock and distance pills, the in-play buttons and the dialog's own buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTSessionManager.h"
#include "game/scenes/GameplayInterface.h"
#include "game/scenes/Scenes.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "game/services/crosspromo/CrossPromoServices.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"
#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/GTSettings.h"

namespace {

// Builds the real menus or gameplay interface in an engine without a window and reads where
// objects land for a given screen size. In the two layout tests, layOut stores the size, hands it
// to the interface and runs a frame; rectOf, bannerStrip and expectApart then read that stored
// size, so layOut has to come first for each size. The other two tests press carousel dots and
// look at the quality buttons' pictures instead of measuring. Scenes are built once per engine and
// laid out again for each size, so a later size also shows whether the layout recovers from an
// earlier one.
struct Size {
  int w, h;
};
// The shapes run from 4:3 (800x600) to 20:9 (2400x1080), so both a narrow and a very wide layout
// are tried.
const Size kSizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}, {2400, 1080}};

struct Named {
  std::string name;
  eng::ScreenRect rect;
};

// The comparisons are strict, so pieces that only touch are apart: with a spanning x 0 to 100 and
// b starting at x 100, b.x < a.x + a.width is 100 < 100, which is false.
bool overlap(const eng::ScreenRect& a, const eng::ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Coordinates are cut to whole pixels, so an overlap of a fraction of a pixel can print as two
// rectangles that merely touch.
std::string describe(const Named& n) {
  return n.name + " (" + std::to_string(int(n.rect.x)) + "," + std::to_string(int(n.rect.y)) + " " +
         std::to_string(int(n.rect.width)) + "x" + std::to_string(int(n.rect.height)) + ")";
}

class ScreenLayoutTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  // Declared after engine because its initialiser uses it; the engine takes over the system and
  // the fixture keeps only a reference.
  eng::UiSystem& ui = engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  Size size{1280, 720};

  void SetUp() override { engine.log().setEcho(false); }

  void layOut(Size s) {
    size = s;
    ui.setScreenSize(s.w, s.h);
    engine.tick();
  }
  Named rectOf(const std::string& path) {
    eng::Object* o = engine.findObjectByPath(path, true);
    // EXPECT and not ASSERT, because gtest's ASSERT macros need a function returning void. The
    // early return then spares a null dereference, and the failure is already recorded under the
    // path.
    EXPECT_TRUE(o) << path;
    if (!o) return {path, {}};
    return {path, o->getComponent<eng::RectTransform>()->screenRect(size.w, size.h)};
  }
  /// The stand-in SDK's banner: a 320 x 50 strip at the top centre of a canvas like the game's.
  Named bannerStrip() {
    // Looked up by name first, so the strip is made on the first call and the same one is measured
    // again at the later sizes.
    eng::Object* strip = engine.findObjectByPath("BannerStrip", true);
    if (!strip) {
      eng::Object& c = eng::ui::canvas(engine, "BannerCanvas", 110);
      strip = &eng::ui::rect(c, "BannerStrip", eng::ui::Layout::at({0.5f, 1}, {320, 50}, {}, {0.5f, 1}));
    }
    return {"banner", strip->getComponent<eng::RectTransform>()->screenRect(size.w, size.h)};
  }
  void expectApart(const std::vector<Named>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
      const eng::ScreenRect& r = items[i].rect;
      // The half pixel allowed at the right and bottom edges absorbs float rounding; the left and
      // top edges get no such margin.
      EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= float(size.w) + 0.5f && r.y + r.height <= float(size.h) + 0.5f)
          << describe(items[i]) << " leaves the screen";
      // Starting at i + 1 compares each pair once and no item with itself: the main menu's eleven
      // items make 55 pairs.
      for (size_t j = i + 1; j < items.size(); ++j)
        EXPECT_FALSE(overlap(r, items[j].rect)) << describe(items[i]) << " overlaps " << describe(items[j]);
    }
  }
};

TEST_F(ScreenLayoutTest, NothingOnTheMainMenuOverlapsAtAnyWindowSize) {
  engine.buildObjects([](eng::Engine& e) {
    buildCrossPromoIcon(e);
    game::buildMenusScene(e);
  });
  engine.tick();
  ASSERT_TRUE(CrossPromoClientController::Instance());
  // The icon is asked for on this screen before anything is measured, and stays up for all the
  // sizes.
  CrossPromoClientController::Instance()->ShowIcons(ScreeName::MainMenu);
  for (Size s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    layOut(s);
    // The order matters: entries 1 and 2 are merged by index below into the smallest box around
    // both. An icon at (10,10) of 100x100 with a close button at (90,0) of 40x40 becomes (10,0) of
    // 120x110.
    std::vector<Named> items = {bannerStrip(), rectOf("CrossPromoPanel"), rectOf("CrossPromoClose"),
                                rectOf("MainMenu/NewGames")};
    // The promotion's close button rides on the icon's corner: one piece.
    items[1].rect = {std::min(items[1].rect.x, items[2].rect.x), std::min(items[1].rect.y, items[2].rect.y),
                     std::max(items[1].rect.x + items[1].rect.width, items[2].rect.x + items[2].rect.width) -
                         std::min(items[1].rect.x, items[2].rect.x),
                     std::max(items[1].rect.y + items[1].rect.height, items[2].rect.y + items[2].rect.height) -
                         std::min(items[1].rect.y, items[2].rect.y)};
    // The close button now lies inside entry 1; left in the list, it would be reported as
    // overlapping it.
    items.erase(items.begin() + 2);
    for (const char* name : {"TitleBlock/Title", "TitleBlock/Ribbon", "PlayBtn", "SettingsBtn", "RateBtn",
                             "MoreGamesBtn", "PrivacyBtn", "ExitBtn"})
      items.push_back(rectOf(std::string("MainMenu/") + name));
    expectApart(items);
  }
}

TEST_F(ScreenLayoutTest, ThePromotionIconKeepsOffTheClockAndEveryButtonOfTheGameplayDialogs) {
  // The selected level is static and outlives an engine, so it is set here and not inherited from
  // an earlier test.
  GTSessionManager::_selectedLvl = 0;
  GTGamePlayUIManager* screens = nullptr;
  engine.buildObjects([&](eng::Engine& e) {
    buildCrossPromoIcon(e);
    screens = &game::buildGameplayInterface(e);
  });
  engine.tick();
  ASSERT_TRUE(CrossPromoClientController::Instance());
  // Buttons are gathered below only if active in the hierarchy, so the main interface has to be on
  // for its own to take part.
  screens->_mainUI->setActive(true);
  for (eng::Object* dialog : {screens->_PauseScreen.get(), screens->_LevelFailScreen.get(), screens->_LevelCompltScreen.get()}) {
    SCOPED_TRACE(dialog->name());
    dialog->setActive(true);
    CrossPromoClientController::Instance()->ShowIcons(ScreeName::GamePlay);
    for (Size s : kSizes) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
      layOut(s);
      const Named icon = rectOf("CrossPromoPanel"), close = rectOf("CrossPromoClose");
      // The pills are named by hand because the search below finds only buttons. Objects named
      // CrossPromo... are skipped there, or the promotion could be measured against itself.
      std::vector<Named> others = {rectOf("ClockPill"), rectOf("DistancePill")};
      for (eng::UiButton* b : engine.findObjectsOfType<eng::UiButton>())
        if (b->object().activeInHierarchy() && !b->object().name().starts_with("CrossPromo"))
          others.push_back({b->object().name(), b->object().getComponent<eng::RectTransform>()->screenRect(s.w, s.h)});
      // Icon and close button are tested separately here, so the empty corners of a box around
      // both do not count as covering anything.
      for (const Named& o : others) {
        EXPECT_FALSE(overlap(icon.rect, o.rect)) << describe(icon) << " covers " << describe(o);
        EXPECT_FALSE(overlap(close.rect, o.rect)) << describe(close) << " covers " << describe(o);
      }
    }
    // Off again before the next dialog, whose check would otherwise include this one's buttons.
    dialog->setActive(false);
  }
}

// A tap on a page dot goes to that page, as the arrows would step there.
TEST_F(ScreenLayoutTest, ACarouselDotTakesATapAndShowsItsPage) {
  // Stored before the scene is built, so the selection finds it when it opens. Pages count from 0
  // and object names from 1: page 4 is Level5.
  engine.prefs().setInt("kKEYMaxUnlockedLvl", 4);
  engine.buildObjects([](eng::Engine& e) { game::buildMenusScene(e); });
  engine.tick();
  eng::Object* panel = engine.findObjectByPath("LevelSelection", true);
  ASSERT_TRUE(panel);
  panel->setActive(true);
  engine.runFrames(30);  // eased in
  GTLevelSelection* selection = panel->getComponent<GTLevelSelection>();
  EXPECT_EQ(selection->click, 4) << "opens on the next level to play";
  // Jumps both ways, taking in both ends: page 0 (Dot1) must hide the left arrow and page 19
  // (Dot20) the right one, and page 3 must bring both back.
  for (int page : {12, 0, 19, 3}) {
    eng::UiButton* dot = ui.findButton("Dot" + std::to_string(page + 1));
    ASSERT_TRUE(dot);
    EXPECT_EQ(ui.tap(*dot), "");
    engine.tick();
    EXPECT_EQ(selection->click, page);
    EXPECT_TRUE(engine.findObjectByPath("Level" + std::to_string(page + 1))->activeInHierarchy());
    EXPECT_EQ(engine.findObjectByPath("LeftArrow", true)->activeSelf(), page > 0);
    EXPECT_EQ(engine.findObjectByPath("RightArrow", true)->activeSelf(), page < 19);
  }
}

// The settings screen's graphics control shows the quality stored and running: High chosen last
// time is High when the menus come up and when the screen opens, and so is Low.
TEST(SettingsScreenTest, TheQualityControlShowsTheStoredAndRunningChoice) {
  // The stored number and the engine's number are separate constants, so each case names both.
  const struct {
    int stored, running;
    const char* chosen;
    const char* other;
  } cases[] = {{GTSettings::kHighStoredQuality, GTSettings::kHighEngineQuality, "HighQualityBtn", "LowQualityBtn"},
               {GTSettings::kLowStoredQuality, GTSettings::kLowEngineQuality, "LowQualityBtn", "HighQualityBtn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // A new engine for each case, so the second choice is not helped or spoiled by the first.
    eng::Engine engine;
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<eng::UiSystem>(engine));
    // Must precede ApplyStoredQuality, which is what carries the stored choice over to the running
    // level.
    engine.prefs().setInt("QualityLevel", c.stored);
    GTSettings::ApplyStoredQuality(engine);  // as the program does at start
    ASSERT_EQ(engine.app().qualityLevel(), c.running);
    engine.buildObjects([](eng::Engine& e) { game::buildMenusScene(e); });
    engine.tick();
    // Filled with the "go" green: the chosen half.
    auto filled = [&](const char* name) {
      eng::Object* o = engine.findObjectByPath(name, true);
      EXPECT_TRUE(o) << name;
      const eng::UiImage* img = o ? o->getComponent<eng::UiImage>() : nullptr;
      // An override sprite wins over the plain one; with no object, image or picture the answer is
      // simply not filled.
      const eng::TexturePtr& t = img ? (img->overrideSprite ? img->overrideSprite : img->sprite) : nullptr;
      // Only the first pixel is judged: its second byte, green, must be above 150 and its fourth,
      // alpha, fully opaque.
      return t && !t->pixels.empty() && t->pixels[1] > 150 && t->pixels[3] == 255;
    };
    EXPECT_TRUE(filled(c.chosen)) << "as the menus come up";
    EXPECT_FALSE(filled(c.other));
    eng::Object* screen = engine.findObjectByPath("Settings", true);
    ASSERT_TRUE(screen && screen->getComponent<GTSettings>());
    screen->setActive(true);
    engine.runFrames(30);
    EXPECT_TRUE(filled(c.chosen)) << "with the settings open";
    EXPECT_FALSE(filled(c.other));
    // Opening the screen must only show the choice, not change the running level.
    EXPECT_EQ(engine.app().qualityLevel(), c.running);
  }
}

}  // namespace
