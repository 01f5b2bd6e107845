/*
 * These tests store a value under kKEYMaxUnlockedLvl, build the menus scene with openMenus and
 * then switch the level screen on with openCarousel. The result is read back from three places:
 * the page number in selection->click, the buttons that are visible, and the lock state of each
 * button. The order matters, because openMenus creates the level screen and buttons that the later
 * calls use. Choosing a level is followed further, through the shared _selectedLvl and the
 * OnLvlClicked event to the loaded gameplay scene. The last tests add a GTCarouselLook to the same
 * screen and check that it agrees with the carousel it follows.
 */
#include "game/ui/menus/GTLevelSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "game/core/GTSessionManager.h"
#include "game/core/LevelRecords.h"
#include "game/ui/menus/MenuLook.h"
#include "tests/game/ui/menus/MenusFixture.h"

namespace {

class LevelSelectionTest : public menustest::MenusFixture {
 protected:
  // _selectedLvl is static and outlives the engine, so it is reset here; otherwise a level chosen
  // by one test would still be set when the locked-level test expects 0.
  void SetUp() override {
    MenusFixture::SetUp();
    GTSessionManager::_selectedLvl = 0;
  }
  // Needs openMenus first, since that sets levelScreen. The tick gives the newly activated screen
  // one frame before anything is checked.
  void openCarousel() {
    levelScreen->setActive(true);
    engine.tick();
  }
  // Returns the indices of the playable levels, and fails the test on the way if a button's lock
  // picture and its interactable flag tell different stories.
  std::vector<int> unlocked() const {
    std::vector<int> out;
    for (int i = 0; i < menustest::kLevels; ++i) {
      eng::UiButton* b = levelButtons[size_t(i)];
      // The fixture puts the lock image under each button as its first child, so adding another
      // child before it would break this lookup.
      bool lockShown = b->object().childAt(0)->activeSelf();
      EXPECT_EQ(b->interactable, !lockShown) << "level " << i << ": lock overlay and interactable disagree";
      if (b->interactable) out.push_back(i);
    }
    return out;
  }
};

// Inclusive: upTo(5) gives 0 to 5, six levels.
std::vector<int> upTo(int last) {
  std::vector<int> v;
  for (int i = 0; i <= last; ++i) v.push_back(i);
  return v;
}

// The carousel opens on the level there is to play next, the last one once all are done.
TEST_F(LevelSelectionTest, OpensOnTheNextLevelToPlay) {
  struct Case {
    int stored;  // -1: key absent
    int page;
    bool left, right;
    std::vector<int> playable;
  };
  // Stored 20 is one past the last index: all twenty levels are done, so the carousel stays on
  // page 19 and has no right arrow. Stored 5 opens page 5 with levels 0 to 5 playable.
  const Case cases[] = {
      {-1, 0, false, true, {0}},
      {1, 1, true, true, {0, 1}},
      {5, 5, true, true, upTo(5)},
      {20, 19, true, false, upTo(19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kKEYMaxUnlockedLvl = " + std::to_string(c.stored));
    // Here -1 means removing the key. Actually storing -1 is a separate case, covered by the next
    // test.
    if (c.stored >= 0) engine.prefs().setInt("kKEYMaxUnlockedLvl", c.stored);
    else engine.prefs().deleteKey("kKEYMaxUnlockedLvl");
    openMenus();
    openCarousel();
    EXPECT_EQ(selection->click, c.page);
    EXPECT_EQ(shownPages(), std::vector<int>{c.page});
    EXPECT_EQ(leftArrow->activeSelf(), c.left);
    EXPECT_EQ(rightArrow->activeSelf(), c.right);
    EXPECT_EQ(unlocked(), c.playable);
  }
}

TEST_F(LevelSelectionTest, StoredProgressOutOfRangeOpensAsTheNearestValidOneWithOneWarning) {
  struct Case {
    int stored, page;
    std::vector<int> playable;
  };
  // -1 used to lock even the first level; 25 opened on a page past the last level button.
  const Case cases[] = {{-1, 0, {0}}, {INT_MIN, 0, {0}}, {25, 19, upTo(19)}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kKEYMaxUnlockedLvl = " + std::to_string(c.stored));
    engine.prefs().setInt("kKEYMaxUnlockedLvl", c.stored);
    openMenus();
    // Cleared after the scene is built, so that only lines traced by this opening of the carousel
    // are counted.
    trace.clear();
    openCarousel();
    EXPECT_EQ(selection->click, c.page);
    EXPECT_EQ(shownPages(), std::vector<int>{c.page});
    EXPECT_EQ(unlocked(), c.playable);
    int warnings = 0;
    // Each matching line adds one. The text must hold the value as stored, such as 25, and not the
    // 19 it is brought back to.
    for (const auto& j : trace)
      warnings += j.value("type", "") == "log" && j.value("level", "") == "warning" &&
                  j.value("text", "").find("kKEYMaxUnlockedLvl is " + std::to_string(c.stored)) != std::string::npos;
    EXPECT_EQ(warnings, 1);
    levelScreen->setActive(false);
  }
}

TEST_F(LevelSelectionTest, ArrowsMoveOnePageAndStopAtTheEnds) {
  engine.prefs().setInt("kKEYMaxUnlockedLvl", 20);
  openMenus();
  openCarousel();
  selection->rightclickedbtn();  // already on the last page
  EXPECT_EQ(selection->click, 19);
  EXPECT_EQ(shownPages(), std::vector<int>{19});
  EXPECT_FALSE(rightArrow->activeSelf());

  selection->leftclickedbtn();
  EXPECT_EQ(shownPages(), std::vector<int>{18});
  EXPECT_TRUE(rightArrow->activeSelf());
  // Eighteen presses lead from page 18 to page 0; the other seven must change nothing.
  for (int i = 0; i < 25; ++i) selection->leftclickedbtn();
  EXPECT_EQ(selection->click, 0);
  EXPECT_EQ(shownPages(), std::vector<int>{0});
  EXPECT_FALSE(leftArrow->activeSelf());
  EXPECT_TRUE(rightArrow->activeSelf());
}

// Nothing is stored, so only level 0 is open and one step to the right already shows a locked
// level.
TEST_F(LevelSelectionTest, ALockedLevelCanBeShownButNotPlayed) {
  withAnalytics();
  openMenus();
  openCarousel();
  int raised = 0;
  GTLevelSelection::OnLvlClicked.add({&raised, {}}, [&] { ++raised; });
  selection->rightclickedbtn();
  ASSERT_EQ(shownPages(), std::vector<int>{1});
  eng::UiButton& locked = *levelButtons[1];
  EXPECT_EQ(ui->tap(locked), "");
  EXPECT_TRUE(traced("click").empty()) << "a locked button ignores the tap";
  selection->LvlButtonClick(locked);  // called directly, past the button's own guard
  EXPECT_EQ(GTSessionManager::_selectedLvl, 0);
  EXPECT_EQ(raised, 0);
  std::vector<std::string> reported = analyticsEvents();
  EXPECT_EQ(std::count(reported.begin(), reported.end(), "Level_Selected"), 0);
  // A chosen level loads gameplay after about four seconds, so five are enough for a wrongly
  // started load to show up.
  engine.runFor(5);
  EXPECT_EQ(engine.activeSceneName(), "Menus");
}

TEST_F(LevelSelectionTest, ReopeningShowsOnlyTheOpeningPageWhereverItWasLeft) {
  engine.prefs().setInt("kKEYMaxUnlockedLvl", 3);
  openMenus();
  openCarousel();
  // Paging is not limited by locks: five steps from page 3 reach page 8, although level 3 is the
  // last one open.
  for (int i = 0; i < 5; ++i) selection->rightclickedbtn();  // onto locked level 8
  ASSERT_EQ(shownPages(), std::vector<int>{8});
  manager->backToMainMenuFrom(*levelScreen);
  openCarousel();
  EXPECT_EQ(shownPages(), std::vector<int>{3});
  EXPECT_TRUE(leftArrow->activeSelf());
  EXPECT_TRUE(rightArrow->activeSelf());
}

TEST_F(LevelSelectionTest, ChoosingALevelSetsItRaisesTheEventBeforeReportingAndLoadsGameplay) {
  withAnalytics();
  engine.prefs().setInt("kKEYMaxUnlockedLvl", 7);
  openMenus();
  openCarousel();
  std::vector<std::string> reportedAtRaise;
  // Starts at -1, which no level uses, so an event that is never raised fails the check for 7.
  int levelAtRaise = -1;
  // Takes a snapshot inside the event. Checking only afterwards could not tell whether the
  // analytics report came before or after the raise.
  GTLevelSelection::OnLvlClicked.add({&levelAtRaise, {}}, [&] {
    reportedAtRaise = analyticsEvents();
    levelAtRaise = GTSessionManager::_selectedLvl;
  });
  ASSERT_EQ(ui->tap(*levelButtons[7]), "");
  EXPECT_EQ(GTSessionManager::_selectedLvl, 7);
  EXPECT_EQ(levelAtRaise, 7) << "the level is set before the event";
  EXPECT_EQ(std::count(reportedAtRaise.begin(), reportedAtRaise.end(), "Level_Selected"), 0);
  EXPECT_EQ(analyticsEvents().back(), "Level_Selected");
  EXPECT_TRUE(cover->activeSelf());
  engine.runFor(4.1);
  EXPECT_EQ(engine.activeSceneName(), "Gameplay");
}

TEST_F(LevelSelectionTest, HidesTheMainMenuOneSecondAfterTheFirstOpeningOnly) {
  openMenus();
  openCarousel();
  // 0.9 and then 1.1 seconds after opening, the two checks enclose the one-second handover.
  engine.runFor(0.9);
  EXPECT_TRUE(mainMenu->activeSelf());
  engine.runFor(0.2);
  EXPECT_FALSE(mainMenu->activeSelf());

  manager->backToMainMenuFrom(*levelScreen);
  openCarousel();
  engine.runFor(2);
  EXPECT_TRUE(mainMenu->activeSelf()) << "a second opening in the same visit keeps the main menu behind";

  openMenus();  // a new visit hands over again
  openCarousel();
  engine.runFor(1.1);
  EXPECT_FALSE(mainMenu->activeSelf());
}

}  // namespace

namespace {

// The fixture builds no GTCarouselLook, so each test here adds one and wires it by hand.
class CarouselLookTest : public LevelSelectionTest {};

TEST_F(CarouselLookTest, KeysAndSwipesStepAsTheArrowsAndCardsShowTheirRecords) {
  engine.prefs().setInt("kKEYMaxUnlockedLvl", 5);
  // 42.4 lies below both 50 and 80, and the checks below expect all three stars lit and the time
  // shown as 0:42.
  recordLevelFinish(engine.prefs(), 0, 42.4f, {50, 80});
  openMenus();
  // The level screen is still inactive here, so the selection and cards are in place before
  // openCarousel turns it on.
  GTCarouselLook& look = levelScreen->addComponent<GTCarouselLook>();
  look.selection = selection;
  eng::UiText& best = eng::ui::text(*levelScreen, "Best", eng::ui::Layout::centered({100, 40}), "");
  std::vector<eng::Ref<eng::UiImage>> stars;
  for (int s = 0; s < 3; ++s) stars.push_back(&eng::ui::image(*levelScreen, "Star", eng::ui::Layout::centered({10, 10}), {}));
  // Two cards for twenty pages, the second one empty: the look has to cope with absent parts and
  // with pages that have no card.
  look.cards = {LevelCard{nullptr, stars, &best}, LevelCard{nullptr, {}, nullptr}};
  openCarousel();
  ASSERT_EQ(selection->click, 5);
  EXPECT_EQ(best.text, "Best 0:42");
  for (auto& s : stars) EXPECT_GT(s->color.g, 0.5f) << "a three-star finish lights every star";

  // The axis keeps its value until the next call, so repeated calls with 1 act as a key held over
  // several frames, and 0 releases it.
  auto key = [&](float v) {
    engine.input().setAxis("Horizontal", eng::InputSource::Keyboard, v);
    engine.tick();
  };
  key(1);
  EXPECT_EQ(selection->click, 6);
  key(1);
  key(1);
  EXPECT_EQ(selection->click, 6) << "a held key steps once";
  key(0);
  key(-1);
  EXPECT_EQ(selection->click, 5);
  key(0);
  look.swipe(1);
  EXPECT_EQ(selection->click, 6);
  EXPECT_EQ(shownPages(), std::vector<int>{6}) << "a swipe shows pages as the arrow does";
  look.swipe(-1);
  look.swipe(-1);
  EXPECT_EQ(selection->click, 4);
}

// The neighbours beside the card lock exactly the levels the buttons lock, whatever is stored:
// a stored -1 plays level 1, so its picture beside level 2 shows no lock.
TEST_F(CarouselLookTest, NeighboursLockWhatTheButtonsLockEvenForStoredProgressOutOfRange) {
  // The pages visited are never the first or last, so both neighbours exist. Stored 25 counts as
  // 19: on page 18 the neighbours 17 and 19 are both open. Stored 3 on page 3 has 2 open and 4
  // locked.
  const struct {
    int stored, page;
    bool previousLocked, nextLocked;
  } cases[] = {{-1, 1, false, true}, {0, 1, false, true}, {25, 18, false, false}, {3, 3, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("kKEYMaxUnlockedLvl = " + std::to_string(c.stored));
    engine.prefs().setInt("kKEYMaxUnlockedLvl", c.stored);
    openMenus();  // builds the level screen afresh
    GTCarouselLook& look = levelScreen->addComponent<GTCarouselLook>();
    look.selection = selection;
    // Makes a neighbour with only a root and a lock, the one part this test reads; the two parts
    // between them stay null.
    auto peek = [&](const char* name) {
      eng::Object& root = eng::ui::rect(*levelScreen, name, eng::ui::Layout::centered({10, 10}));
      return CardPeek{&root, nullptr, nullptr, &eng::ui::rect(root, "Lock", eng::ui::Layout::fill())};
    };
    look.previous = peek("Previous");
    look.next = peek("Next");
    look.cards.resize(menustest::kLevels);
    openCarousel();
    while (selection->click < c.page) selection->rightclickedbtn();
    while (selection->click > c.page) selection->leftclickedbtn();
    // The page was changed by direct calls, so a frame is run before the neighbours' locks are
    // read.
    engine.tick();
    ASSERT_EQ(selection->click, c.page);
    EXPECT_EQ(look.previous.lock->activeSelf(), c.previousLocked);
    EXPECT_EQ(look.next.lock->activeSelf(), c.nextLocked);
    // The table states the expected locks; this second check ties them to the buttons themselves,
    // so the two views cannot drift apart unnoticed.
    const std::vector<int> playable = unlocked();
    EXPECT_EQ(look.previous.lock->activeSelf(), !std::ranges::count(playable, c.page - 1)) << "as the buttons say";
    EXPECT_EQ(look.next.lock->activeSelf(), !std::ranges::count(playable, c.page + 1)) << "as the buttons say";
    levelScreen->setActive(false);
  }
}

}  // namespace
