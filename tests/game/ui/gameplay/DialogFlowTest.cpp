// What the in-play buttons and the level dialogs' buttons do, with no service
// instance present: every step that needs a service is skipped, the screens and
// scene loads still happen.
#include "game/core/GTGameEconomy.h"
#include "game/ui/gameplay/GTLevelComplete.h"
#include "game/ui/gameplay/GTLevelFail.h"
#include "game/ui/gameplay/GTObjectiveControl.h"
#include "game/ui/gameplay/GTPause.h"
#include "game/ui/gameplay/GTRateUS.h"
#include "tests/game/ui/gameplay/GameplayUiFixture.h"

namespace gameplaytest {
namespace {

// Brings a level to its end without a level runner in the scene. Both helpers go through the
// objective dialog first, then set by hand the state in which the dialog's buttons are pressed.
class DialogFlowTest : public GameplayUiFixture {
 protected:
  /// Plays `level` and ends it as the level runner does: time frozen, level advanced, dialog up.
  void completeLevel(int level) {
    startPlaying(level);
    engine.setTimeScale(0);
    // Advanced before the dialog shows, so the buttons see the next level: completeLevel(3) leaves
    // 4 selected, Next keeps 4 and Replay has to step back to 3.
    GTSessionManager::_selectedLvl += 1;
    find("MainUI")->setActive(false);
    find("LevelCompleteScreen")->setActive(true);
  }
  // Unlike completeLevel, this leaves the selected level alone, so retry and home both expect the
  // number that was played.
  void failLevel(int level) {
    startPlaying(level);
    engine.setTimeScale(0);
    find("LevelFailScreen")->setActive(true);
  }
};

TEST_F(DialogFlowTest, ConfirmingTheObjectiveStartsTheGameAndShowsTheInPlayDisplay) {
  int starts = 0;
  // The event list is static and outlives the test, while the listener writes to a local. The
  // counter's address is the key under which the same listener is taken out again below.
  GTGamePlayUIManager::OnStartGame.add({&starts, {}}, [&] { ++starts; });
  startPlaying();
  GTGamePlayUIManager::OnStartGame.remove({&starts, {}});
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(active("ObjectiveScreen"));
  EXPECT_TRUE(active("MainUI"));
  EXPECT_TRUE(active("Joystick"));
}

TEST_F(DialogFlowTest, PauseFreezesAndResumeGoesOnInTheSameScene) {
  startPlaying();
  engine.setTimeScale(1);  // the level runner's start of play
  tap("PauseBtn");
  EXPECT_TRUE(active("PauseScreen"));
  EXPECT_EQ(engine.timeScale(), 0);
  // Lets frames pass with the time scale at 0, so resume is pressed in a pause that has lasted,
  // not in the frame that began it.
  engine.runFor(0.5);
  tap("ResumeBtn");
  EXPECT_FALSE(active("PauseScreen"));
  EXPECT_EQ(engine.timeScale(), 1);
  // A requested scene load is carried out in the next frame. Without this tick the load count
  // would still be 1 even if resume had asked for a load.
  engine.tick();
  EXPECT_EQ(gameplayLoads, 1) << "resume loads nothing";
  EXPECT_TRUE(active("MainUI"));
}

// One row of a button table: the button to press, the level played before it, and the scene and
// selected level expected one frame after the press.
struct LoadCase {
  const char* button;
  int levelPlayed;
  const char* scene;
  int levelAfter;
};

TEST_F(DialogFlowTest, PauseRetryAndHomeCoverTheScreenAndLoadTheirScene) {
  const LoadCase cases[] = {{"PauseRetryBtn", 3, "Gameplay", 3}, {"PauseHomeBtn", 3, "Menus", 3}};
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.button);
    startPlaying(c.levelPlayed);
    tap("PauseBtn");
    // startPlaying has loaded the gameplay scene itself, so the count is taken after it and only a
    // load caused by the button makes a difference.
    const int loadsBefore = gameplayLoads;
    tap(c.button);
    // Checked before the tick, while the old scene and its cover still exist.
    EXPECT_TRUE(active("LoadingScreen"));
    engine.tick();
    EXPECT_EQ(engine.activeSceneName(), c.scene);
    // The comparison adds 1 for retry and 0 for home. The scene name alone can't prove a retry,
    // since it reads Gameplay before and after.
    EXPECT_EQ(gameplayLoads, loadsBefore + (std::string(c.scene) == "Gameplay"));
    EXPECT_EQ(GTSessionManager::_selectedLvl, c.levelAfter);
  }
}

TEST_F(DialogFlowTest, LevelCompleteButtonsReplayContinueOrGoHome) {
  // The played level is one less than the level selected at the tap. Playing 18 means Next is
  // pressed with 19 selected, and that must wrap to 0 and go to the menus instead of loading
  // another level.
  const LoadCase cases[] = {
      {"ReplayBtn", 3, "Gameplay", 3},        // the level just completed, not the next one
      {"NextBtn", 3, "Gameplay", 4},          // the following level
      {"NextBtn", 18, "Menus", 0},            // after the 19th level: back to the menus, level 0 selected
      {"CompleteHomeBtn", 3, "Menus", 4},     // home keeps the advanced level
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " after level " + std::to_string(c.levelPlayed));
    completeLevel(c.levelPlayed);
    tap(c.button);
    EXPECT_TRUE(active("LoadingScreen"));
    engine.tick();
    EXPECT_EQ(engine.activeSceneName(), c.scene);
    EXPECT_EQ(GTSessionManager::_selectedLvl, c.levelAfter);
  }
}

TEST_F(DialogFlowTest, NextIsWhereTheLevelRunnerLooksForIt) {
  enterGameplay();
  eng::Object* dialog = find("LevelCompleteScreen");
  // The button is looked up by position, second child of the dialog's first child, so reordering
  // the panel breaks that lookup even when every name stays. The assertion stops the test before
  // the next line would use a null panel.
  ASSERT_NE(dialog->childAt(0), nullptr);
  EXPECT_EQ(dialog->childAt(0)->childAt(1), find("NextBtn"));
}

TEST_F(DialogFlowTest, LevelFailedRetriesTheSameLevelOrGoesHome) {
  const LoadCase cases[] = {{"FailRetryBtn", 7, "Gameplay", 7}, {"FailHomeBtn", 7, "Menus", 7}};
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.button);
    failLevel(c.levelPlayed);
    tap(c.button);
    EXPECT_TRUE(active("LoadingScreen"));
    engine.tick();
    EXPECT_EQ(engine.activeSceneName(), c.scene);
    EXPECT_EQ(GTSessionManager::_selectedLvl, c.levelAfter);
  }
}

TEST_F(DialogFlowTest, RateUsButtonsCloseTheDialogAndRateOpensTheStorePage) {
  struct Case {
    const char* button;
    const char* tag;  // "" keeps the authored code
    bool closes;
    bool opensStore;
  };
  // The last row gives the rate button a code the dialog has no action for: the press must neither
  // close the dialog nor open the store.
  const Case cases[] = {{"NotNowBtn", "", true, false}, {"RateNowBtn", "", true, true}, {"RateNowBtn", "7", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " tagged " + (*c.tag ? c.tag : "as authored"));
    completeLevel(2);
    find("RateUsScreen")->setActive(true);
    if (*c.tag) find(c.button)->setTag(c.tag);
    // The list grows over the rows. Uncleared, the store page opened by the second row would still
    // be there when the third expects none.
    openedUrls.clear();
    tap(c.button);
    EXPECT_EQ(active("RateUsScreen"), !c.closes);
    EXPECT_TRUE(active("LevelCompleteScreen")) << "the level complete dialog stays up underneath";
    EXPECT_EQ(engine.timeScale(), 0);
    EXPECT_EQ(openedUrls, c.opensStore ? std::vector<std::string>{"market://details?id=" + engine.app().identifier()}
                                       : std::vector<std::string>{});
    // Gives a wrongly requested scene load its chance to happen before the scene name is read.
    engine.tick();
    EXPECT_EQ(engine.activeSceneName(), "Gameplay");
  }
}

TEST_F(DialogFlowTest, ATagThatIsNoDecimalCodeIsReportedAndChangesNothing) {
  // The whole tag has to be digits. A lenient number parser would take "1x" as 1 and skip the
  // blank in " 0", and so run an action for a damaged tag.
  for (const char* tag : {"retry", "", "1x", " 0"}) {
    SCOPED_TRACE(std::string("tag \"") + tag + "\"");
    startPlaying(2);
    tap("PauseBtn");
    find("PauseRetryBtn")->setTag(tag);
    // Drops the lines of the pause press, so the counts below belong to the retry press alone.
    trace.clear();
    tap("PauseRetryBtn");
    engine.tick();
    EXPECT_EQ(traced(R"("level":"warning")"), 1u);
    EXPECT_EQ(traced("PauseScreen/Panel/PauseRetryBtn"), 2u) << "the click and the warning name the button";
    EXPECT_TRUE(active("PauseScreen"));
    EXPECT_FALSE(active("LoadingScreen"));
    EXPECT_EQ(engine.timeScale(), 0);
    EXPECT_EQ(traced(R"("type":"scene")"), 0u);
  }
}

TEST_F(DialogFlowTest, InfoButtonTogglesThePanelWithTheCurrentObjective) {
  startPlaying(5);
  engine.setTimeScale(1);
  tap("InfoBtn");
  EXPECT_TRUE(active("InfoScreen"));
  EXPECT_EQ(textOf("InfoText"), GTGameEconomy::ObjectiveTextsArr[5]);
  EXPECT_TRUE(manager->info);
  tap("InfoBtn");
  EXPECT_FALSE(active("InfoScreen"));
  EXPECT_FALSE(manager->info);
  // Changed while the panel is closed: the text must be read at each opening, so the next one
  // shows objective 9 and not the 5 from before.
  GTSessionManager::_selectedLvl = 9;
  tap("InfoBtn");
  EXPECT_EQ(textOf("InfoText"), GTGameEconomy::ObjectiveTextsArr[9]);
  EXPECT_EQ(engine.timeScale(), 1) << "play goes on while the panel is open";
}

TEST_F(DialogFlowTest, TheScreenControllerLeavesEveryEventListWhenItsSceneGoes) {
  enterGameplay();
  // Shows that a listener was registered at all; otherwise the empty list after the scene change
  // would prove nothing. The lists are static, so a listener left behind would outlast its scene.
  EXPECT_FALSE(GTObjectiveControl::OnOKClicked.empty());
  engine.loadSceneByName("Menus");
  engine.tick();
  EXPECT_TRUE(GTObjectiveControl::OnOKClicked.empty());
  EXPECT_TRUE(GTPause::OnBtnClicked.empty());
  EXPECT_TRUE(GTLevelComplete::OnBtnClicked.empty());
  EXPECT_TRUE(GTLevelFail::OnBtnClicked.empty());
  EXPECT_TRUE(GTRateUS::OnBtnClicked.empty());
}

}  // namespace
}  // namespace gameplaytest
