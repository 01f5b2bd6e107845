/*
 * Checks the rotating row of game icons, its download popup, the developer-page button and the
 * row's agreement with the promotion icon. Each test builds its scene in a fresh engine, moves
 * engine time with runFor or tick, then reads which icon is active. Two hooks set before each test
 * record what can't be read from the scene: URLs handed to the opener, and turns counted from the
 * trace. Icon tests start from buildIcons, whose closing tick is the zero point for their times.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "game/ui/menus/GTMoreGames.h"
#include "game/ui/menus/NewGamesIconScript.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "game/services/crosspromo/CrossPromoServices.h"

namespace {

class MoreGamesTest : public ::testing::Test {
 protected:
  // Declared before the engine so that it outlives it: members are destroyed in reverse order, and
  // the engine's callbacks write here through the captured this.
  std::vector<std::string> openedUrls;
  int rotations = 0;
  eng::Engine engine;

  void SetUp() override {
    engine.log().setEcho(false);
    engine.app().setUrlOpener([this](const std::string& url) { openedUrls.push_back(url); });
    engine.trace().setListener([this](const std::string& line) {
      auto j = nlohmann::json::parse(line);
      // A turn is counted by its exact log text, so changing that message in the script would
      // leave the count at 0.
      if (j.value("type", "") == "log" && j.value("text", "") == "ChangeNewGameIcons()") ++rotations;
    });
  }

  /// A rotation over `count` icons, the first shown; returns the script.
  NewGamesIconScript& buildIcons(int count, std::vector<eng::Object*>& icons) {
    // Filled in by the callback below, which must have run by the time buildObjects returns, as
    // the pointer is dereferenced at the end.
    NewGamesIconScript* script = nullptr;
    engine.buildObjects([&](eng::Engine& e) {
      eng::Object& row = e.createObject("NewGames");
      script = &row.addComponent<NewGamesIconScript>();
      eng::Object& popup = e.createObject("Popup");
      popup.setActive(false);
      script->newGamePopupPannel = &popup;
      for (int i = 0; i < count; ++i) {
        eng::Object& icon = e.createObject("Icon" + std::to_string(i), &row);
        icon.setActive(i == 0);
        icons.push_back(&icon);
        script->NewGameButtons.push_back(&icon);
      }
    });
    engine.tick();  // first run: the rotation is scheduled from here
    return *script;
  }
};

TEST_F(MoreGamesTest, IconsTurnEveryNineSecondsAndTheFirstStaysFifteenOnLaterTurns) {
  std::vector<eng::Object*> icons;
  NewGamesIconScript& script = buildIcons(3, icons);
  // (seconds since the first run, icon shown)
  const std::pair<double, int> moments[] = {{8.9, 0}, {9.1, 1}, {18.1, 2}, {27.1, 0}, {41.9, 0}, {42.1, 1}};
  double elapsed = 0;
  for (auto [at, shown] : moments) {
    // The moments are absolute but runFor takes a duration, so only the difference is run: 0.2 s
    // from 8.9 to 9.1.
    engine.runFor(at - elapsed);
    elapsed = at;
    EXPECT_EQ(script.shownIconIndex(), shown) << "at " << at << " s";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(icons[size_t(i)]->activeSelf(), i == shown) << "icon " << i << " at " << at;
  }
  // Turns fall at 9, 18, 27 and 42 s; the last comes 15 s after the first icon returned at 27.
  EXPECT_EQ(rotations, 4);
}

TEST_F(MoreGamesTest, ASingleIconTurnsOntoItselfAfterNineSecondsThenEveryFifteen) {
  std::vector<eng::Object*> icons;
  buildIcons(1, icons);
  // Turns fall at 9, 24 and 39 s. The sole icon stays active throughout, so only the logged count
  // reveals them.
  const std::pair<double, int> moments[] = {{8.9, 0}, {9.1, 1}, {23.9, 1}, {24.1, 2}, {39.1, 3}};
  double elapsed = 0;
  for (auto [at, turns] : moments) {
    engine.runFor(at - elapsed);
    elapsed = at;
    EXPECT_EQ(rotations, turns) << "at " << at << " s";
    EXPECT_TRUE(icons[0]->activeSelf());
  }
}

TEST_F(MoreGamesTest, TheRotationGoesOnAfterTheRowWasHiddenAndShownAgain) {
  std::vector<eng::Object*> icons;
  NewGamesIconScript& script = buildIcons(2, icons);
  engine.runFor(5);
  script.object().setActive(false);  // the main menu behind the level selection
  engine.runFor(20);
  EXPECT_EQ(rotations, 0) << "a hidden row does not turn";
  script.object().setActive(true);
  engine.runFor(9.1);
  EXPECT_EQ(rotations, 1);
  EXPECT_EQ(script.shownIconIndex(), 1);

  // Switching off only the component keeps its sequence; switching it back on must not add a second one.
  script.setEnabled(false);
  script.setEnabled(true);
  // Long enough for one more turn; a second sequence started by the re-enable would bring the
  // count to 3.
  engine.runFor(9.1);
  EXPECT_EQ(rotations, 2) << "one turn per 9 s, not two";
}

TEST_F(MoreGamesTest, WithoutIconsTheRotationDoesNothing) {
  std::vector<eng::Object*> icons;
  buildIcons(0, icons);
  engine.runFor(60);
  EXPECT_EQ(rotations, 0);
}

TEST_F(MoreGamesTest, DownloadPopupOpensTheStorePageOfTheGameTappedLast) {
  std::vector<eng::Object*> icons;
  NewGamesIconScript& script = buildIcons(2, icons);
  eng::Object& popup = *script.newGamePopupPannel;
  script.OpenNewGameMarket("com.zk.citybusdriver");
  EXPECT_TRUE(popup.activeSelf());
  script.downloadLater();
  EXPECT_FALSE(popup.activeSelf());
  script.OpenNewGameMarket("com.zk.farmtractor");
  script.downloadNow();
  EXPECT_FALSE(popup.activeSelf());
  // Exactly one URL proves that neither showing the popup nor postponing opens the store, and that
  // the second package replaced the first.
  EXPECT_EQ(openedUrls, std::vector<std::string>{"market://details?id=com.zk.farmtractor"});
}

TEST_F(MoreGamesTest, YesOpensTheDeveloperPageAndClosesThePopup) {
  engine.app().info().storeHost = "https://store.example";
  engine.app().info().developerAccount = "ZK Games & Co";
  GTMoreGames* more = nullptr;
  engine.buildObjects([&](eng::Engine& e) { more = &e.createObject("MoreGames").addComponent<GTMoreGames>(); });
  more->moreAppsButtonAction();
  // The account name is percent-encoded, space to %20 and & to %26; a bare & would end the id
  // parameter early.
  EXPECT_EQ(openedUrls, std::vector<std::string>{"https://store.example/store/apps/developer?id=ZK%20Games%20%26%20Co"});
  EXPECT_FALSE(more->object().activeSelf());
}


// The new-games corner and the promotion icon are two slots on one menu: the corner passes over
// whichever game the icon shows at that moment, at its own turn and when the icon turns onto it.
TEST_F(MoreGamesTest, TheCornerNeverShowsTheGameThePromotionIconShows) {
  std::vector<eng::Object*> icons;
  engine.buildObjects([](eng::Engine& e) { buildCrossPromoIcon(e); });
  NewGamesIconScript& script = buildIcons(3, icons);
  // Packages pair with icons by index, so promoting the first entry must push the row from icon 0
  // to icon 1.
  script.NewGamePackages = {"com.zk.busdriver", "com.zk.farmtractor", "com.zk.policechase"};
  CrossPromoClientController* promo = CrossPromoClientController::Instance();
  ASSERT_TRUE(promo);
  promo->_CrossPromoPannel->setActive(true);  // as a received icon list does
  promo->ShowIcons(ScreeName::MainMenu);
  promo->currentPackage = "com.zk.busdriver";
  engine.tick();
  EXPECT_EQ(script.shownIconIndex(), 1) << "moved off the game the icon shows";
  promo->currentPackage = "com.zk.policechase";
  // From icon 1 the next would be 2, the promoted game, so the turn goes on and wraps to 0.
  engine.runFor(9.1);
  EXPECT_EQ(script.shownIconIndex(), 0) << "its turn passes over the promoted game";
  promo->HideIcons();
  // This is the package of icon 0, now showing; with the promotion icon visible, the tick would
  // move the row away.
  promo->currentPackage = "com.zk.busdriver";
  engine.tick();
  EXPECT_EQ(script.shownIconIndex(), 0) << "a hidden promotion icon shows nothing to avoid";
}

}  // namespace
