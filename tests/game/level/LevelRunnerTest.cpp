/*
 * Plays levels through the runner and checks how they start, how they end and what they do to
 * stored progress. A test either calls play, or calls build, adjusts the prefs or the runner, and
 * then calls startLevel. Nearly every ending is provoked by raising a static destination event by
 * hand and running the simulated clock past the completion delay. The screens, the time scale, the
 * stored maximum and the selected level are then read back. Tests that go through several cases
 * call fresh before building again, because the selection and the events are static and outlive a
 * single level.
 */
#include <gtest/gtest.h>

#include "game/core/GTConstants.h"
#include "game/level/ChasePlayer.h"
#include "game/ui/gameplay/GTLevelComplete.h"
#include "tests/game/level/LevelFixture.h"

using namespace eng;

namespace {

using LevelRunnerTest = LevelFixture;

TEST_F(LevelRunnerTest, StartActivatesTheSelectedLevelAndPlacesThePlayer) {
  build(3);
  EXPECT_TRUE(environment->activeSelf()) << "the runner brings up the environment when enabled";
  engine().setTimeScale(0);  // as the objective dialog leaves it
  startLevel();
  EXPECT_FLOAT_EQ(engine().timeScale(), 1);
  // Exactly one root may be up, so the loop also proves that the other levels are off.
  for (int i = 0; i < kLevels; ++i) EXPECT_EQ(levels[size_t(i)].root->activeSelf(), i == 3) << "level " << i;
  EXPECT_EQ(VELevelParameters::instance.get(), levels[3].params);
  EXPECT_EQ(runner->currentLevel(), levels[3].params);
  EXPECT_FALSE(bag->activeSelf()) << "the school bag belongs to level 0";
  // The expected x equals the level number, here 3 and 12 in the test with an own character, so a
  // start point taken from another level would be at least 1 off and fail.
  EXPECT_NEAR(distance(player->position(), {3, 0, 0}), 0, 1e-4f);
}

TEST_F(LevelRunnerTest, LevelZeroKeepsTheSchoolBag) {
  play(0);
  EXPECT_TRUE(bag->activeSelf());
  EXPECT_TRUE(levels[0].root->activeInHierarchy());
}

TEST_F(LevelRunnerTest, LevelWithOwnCharacterPlaysIt) {
  play(12);
  Object* own = levels[12].params->_character.get();
  EXPECT_TRUE(own->activeInHierarchy());
  EXPECT_NEAR(distance(own->position(), {12, 0, 0}), 0, 1e-4f);
  EXPECT_FALSE(player->activeSelf()) << "the switch shows the level's character, not the default one";
}

TEST_F(LevelRunnerTest, TestLevelOverridesTheSelectionForStartAndCompletion) {
  build(2);
  runner->testLevel = true;
  // The selection says 2 and the runner says 7, so each later check shows which of the two was
  // used.
  runner->levelNo = 7;
  // Finishing a level raises the maximum only when the two are equal, so 7 is stored to let level
  // 7 unlock 8. Had completion gone by the selection, _selectedLvl would end as 3.
  engine().prefs().setInt(GTConstants::kKEYMaxUnlockedLvl, 7);
  startLevel();
  EXPECT_TRUE(levels[7].root->activeSelf());
  EXPECT_FALSE(levels[2].root->activeSelf());
  VEPlayerTriggerHandler::onPlayerRached.raise();
  engine().runFor(1.1);
  EXPECT_EQ(engine().prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), 8);
  EXPECT_EQ(GTSessionManager::_selectedLvl, 8);
}

TEST_F(LevelRunnerTest, CompletesOneSecondAfterTheDestinationAndPausingDelaysIt) {
  play(0);
  VEPlayerTriggerHandler::onPlayerRached.raise();
  // The delay runs on scaled time: 0.5 s here, nothing during the 3 s pause, then 0.4 makes 0.9,
  // still short of 1, and the last 0.2 makes 1.1.
  engine().runFor(0.5);
  engine().setTimeScale(0);  // the pause dialog
  engine().runFor(3);
  EXPECT_FALSE(completeScreen->activeSelf());
  engine().setTimeScale(1);
  engine().runFor(0.4);
  EXPECT_FALSE(completeScreen->activeSelf());
  engine().runFor(0.2);
  EXPECT_TRUE(completeScreen->activeSelf());
  EXPECT_FALSE(mainUI->activeSelf());
  EXPECT_FLOAT_EQ(engine().timeScale(), 0);
}

TEST_F(LevelRunnerTest, CutSceneEndingWaitsCutSceneTime) {
  struct Case {
    const char* what;
    bool byCar;
  };
  for (const Case c : {Case{"on foot", false}, Case{"by car", true}}) {
    SCOPED_TRACE(c.what);
    fresh();
    Object* cut = nullptr;
    build(4, [&](Engine& e) {
      // The cut-scene starts inactive beneath the level's root, so activeInHierarchy below holds
      // only if the ending switched it on and the level itself is still up.
      cut = &e.createObject("CutScene", levels[4].root);
      cut->setActive(false);
      levels[4].params->_haveCutScene = true;
      levels[4].params->_cutScene = cut;
    });
    startLevel();
    ASSERT_NE(Camera::main(), nullptr);
    if (c.byCar)
      VECarTriggerHandler::onCarReached.raise();
    else
      VEPlayerTriggerHandler::onPlayerRached.raise();
    // No time has run since the event, so the cut-scene has to appear within the raise itself.
    EXPECT_TRUE(cut->activeInHierarchy());
    // On foot the cut-scene takes the screen; by car the interface and the camera stay.
    EXPECT_EQ(uiRoot->activeSelf(), c.byCar);
    EXPECT_EQ(camera->enabled(), c.byCar);
    EXPECT_EQ(GTLevelComplete::OnBtnClicked.empty(), !c.byCar) << "a hidden interface leaves the dialogs' lists";
    // The two runs end at 4.9 s and 5.0 to 5.1 s after the event, which pins the wait to about 5 s
    // in place of the usual one second.
    engine().runFor(4.9);
    EXPECT_FALSE(completeScreen->activeSelf());
    engine().runFor(0.2);
    EXPECT_TRUE(completeScreen->activeSelf());
    EXPECT_TRUE(uiRoot->activeSelf());
    // Exactly one entry matters: none would leave the buttons dead, and two would run the handler
    // twice for one click.
    EXPECT_EQ(GTLevelComplete::OnBtnClicked.size(), 1u) << "the dialog's buttons must reach the interface again";
  }
}

TEST_F(LevelRunnerTest, CompletionUnlocksRatesAdvancesAndHidesNextAfterTheLast) {
  struct Case {
    int level;
    int storedMax;  // -1: fresh install, nothing stored
    int expectedMax;
    bool rateUs;
  };
  // The maximum rises by one only when the finished level equals it: 2 with 2 stored gives 3,
  // while replaying 5 with 9 stored leaves 9, and 14 with 3 stored leaves 3. With nothing stored
  // it counts as 0, so level 0 unlocks 1. The rating prompt depends on the level alone and comes
  // after 2, 5, 9 and 14, whether or not something was unlocked.
  const Case cases[] = {
      {0, -1, 1, false}, {0, 1, 1, false}, {2, 2, 3, true},  {5, 9, 9, true},   {9, 9, 10, true},
      {14, 3, 3, true},  {13, 13, 14, false}, {18, 18, 19, false}, {19, 19, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", stored " + std::to_string(c.storedMax));
    fresh();
    Object* guard = nullptr;
    build(c.level, [&](Engine& e) {
      guard = &e.createObject("Guard", levels[size_t(c.level)].root);
      levels[size_t(c.level)].params->_guardForChasing = guard;
    });
    // A negative value skips the write, so the key stays absent as on a fresh install.
    if (c.storedMax >= 0) engine().prefs().setInt(GTConstants::kKEYMaxUnlockedLvl, c.storedMax);
    startLevel();
    // Switched on by hand, so that finding it off later proves that completion hid it.
    mainUI->setActive(true);
    VEPlayerTriggerHandler::onPlayerRached.raise();
    engine().runFor(1.1);
    EXPECT_EQ(engine().prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), c.expectedMax);
    EXPECT_EQ(rateUs->activeSelf(), c.rateUs);
    // The selection moves on even when nothing was unlocked, as with level 5 and 9 stored. After
    // level 19 it becomes 20, and the next button is hidden.
    EXPECT_EQ(GTSessionManager::_selectedLvl, c.level + 1);
    EXPECT_TRUE(completeScreen->activeSelf());
    EXPECT_FALSE(mainUI->activeSelf());
    // This reads the guard's own flag, so switching off the level's root would not be enough to
    // pass.
    EXPECT_FALSE(guard->activeSelf());
    EXPECT_EQ(nextButton->activeSelf(), c.level != 19);
  }
}

TEST_F(LevelRunnerTest, CompletionReadsStoredProgressOutOfRangeAsTheNearestValidOne) {
  struct Case {
    int level, stored, expectedStored;
  };
  // Below 0 reads as 0, so finishing the first level unlocks the second; above 20 reads as 20
  // and is left alone, as progress never falls.
  const Case cases[] = {{0, -1, 1}, {0, -7, 1}, {19, 25, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", stored " + std::to_string(c.stored));
    fresh();
    build(c.level);
    // Stored after the build but before the start, so the odd value is in place for the whole run
    // of the level.
    engine().prefs().setInt(GTConstants::kKEYMaxUnlockedLvl, c.stored);
    startLevel();
    VEPlayerTriggerHandler::onPlayerRached.raise();
    engine().runFor(1.1);
    EXPECT_EQ(engine().prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), c.expectedStored);
    EXPECT_TRUE(completeScreen->activeSelf());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                              // One log line must carry both the warning type and the value as
                              // stored, not the corrected one. The count of 1 also means that
                              // reading the progress again must not repeat the warning.
                              return l.find("\"warning\"") != l.npos &&
                                     l.find("kKEYMaxUnlockedLvl is " + std::to_string(c.stored)) != l.npos;
                            }),
              1);
  }
}

TEST_F(LevelRunnerTest, ChaserFailsTheLevelOnlyOnThePlayer) {
  Object *guard = nullptr, *bystander = nullptr;
  play(19, [&](Engine& e) {
    guard = &e.createObject("Guard", levels[19].root);
    guard->addComponent<ChasePlayer>()._GTGamePlayManager = runner;
    bystander = &e.createObject("Bystander");
    bystander->addComponent<BoxCollider>();
  });
  // Equal to the level being played, so a catch wrongly treated as a completion would show up as
  // 20.
  engine().prefs().setInt(GTConstants::kKEYMaxUnlockedLvl, 19);
  auto& chase = *guard->getComponent<ChasePlayer>();
  // The trigger callback is called directly, so the outcome depends on whose collider is passed
  // and not on any movement.
  chase.onTriggerEnter(colliderOf(*bystander));
  EXPECT_FALSE(failScreen->activeSelf());
  EXPECT_FLOAT_EQ(engine().timeScale(), 1);

  chase.onTriggerEnter(colliderOf(*levels[19].params->_character));
  EXPECT_TRUE(failScreen->activeSelf());
  EXPECT_FLOAT_EQ(engine().timeScale(), 0);
  EXPECT_EQ(GTSessionManager::_selectedLvl, 19);
  EXPECT_EQ(engine().prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), 19);
}

TEST_F(LevelRunnerTest, ALevelEndsOnlyOnce) {
  {
    SCOPED_TRACE("the car re-entering the destination during the pause");
    build(3);
    engine().prefs().setInt(GTConstants::kKEYMaxUnlockedLvl, 3);
    startLevel();
    // The first arrival is due to complete at 1.0 s, and a second one counted from 0.5 s would be
    // due at 1.5 s. Completion stops the clock at 1.0 s, which would merely hold the second one
    // back, so the clock is started again below to let it show.
    VECarTriggerHandler::onCarReached.raise();
    engine().runFor(0.5);
    VECarTriggerHandler::onCarReached.raise();
    engine().runFor(1);
    ASSERT_TRUE(completeScreen->activeSelf());
    engine().setTimeScale(1);  // even if the clock ran on behind the dialog
    engine().runFor(2);
    EXPECT_EQ(engine().prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), 4) << "a second completion would unlock 5";
    EXPECT_EQ(GTSessionManager::_selectedLvl, 4);
  }
  {
    SCOPED_TRACE("caught after reaching the destination");
    fresh();
    play(19);
    VEPlayerTriggerHandler::onPlayerRached.raise();
    engine().runFor(0.5);
    // The failure comes halfway through the completion delay. It must be ignored, and the pending
    // completion must still arrive.
    runner->TimeOverGameOver();
    EXPECT_FALSE(failScreen->activeSelf());
    engine().runFor(1);
    EXPECT_TRUE(completeScreen->activeSelf());
  }
}

TEST_F(LevelRunnerTest, UnloadedRunnerLeavesNoHandlersBehind) {
  play(0);
  // Without this check the empty lists below would prove nothing. The events are static, so a
  // handler left in them would outlive the runner it belongs to.
  EXPECT_FALSE(GTGamePlayUIManager::OnStartGame.empty());
  engine().destroy(runner->object());
  engine().tick();
  EXPECT_TRUE(GTGamePlayUIManager::OnStartGame.empty());
  EXPECT_TRUE(VEPlayerTriggerHandler::onPlayerRached.empty());
  EXPECT_TRUE(VECarTriggerHandler::onCarReached.empty());
}

TEST_F(LevelRunnerTest, OptionalCountdownShowsSecondsAndFailsAtZero) {
  play(1);
  runner->StartLevelTimer(3);
  // After 1.05 s of 3 the text reads 2, and after 3.05 s it reads 0 and the level fails.
  engine().runFor(1.05);
  EXPECT_EQ(timerText->text, "2");
  engine().runFor(2);
  EXPECT_EQ(timerText->text, "0");
  EXPECT_TRUE(failScreen->activeSelf());

  fresh();
  play(1);
  runner->StartLevelTimer(3);
  // At 1.5 s the text reads 2. Reaching the destination freezes it there, and the 5 s that follow
  // would otherwise be ample for the countdown to fail the level.
  engine().runFor(1.5);
  VEPlayerTriggerHandler::onPlayerRached.raise();
  engine().runFor(5);
  EXPECT_FALSE(failScreen->activeSelf()) << "reaching the destination stops the clock";
  EXPECT_EQ(timerText->text, "2");
}

TEST_F(LevelRunnerTest, WalkingIntoTheDestinationCompletesTheLevel) {
  play(0);
  const Vec3 from = player->position();
  // No event is raised by hand here: the stick input has to move the character into the marker,
  // and that contact has to end the level.
  engine().input().setAxis("Vertical", InputSource::Script, 1);
  engine().runFor(1);
  // About 4 m/s at full stick (the default smoothMove of the authoring helper).
  EXPECT_NEAR(distance(player->position(), from), 4, 0.6f);
  // These 4 s must cover the rest of the walk as well as the one second delay.
  engine().runFor(4);
  EXPECT_FALSE(destination(0).activeSelf()) << "reached and gone";
  EXPECT_TRUE(completeScreen->activeSelf());
  EXPECT_EQ(engine().prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), 1);
}

}  // namespace
