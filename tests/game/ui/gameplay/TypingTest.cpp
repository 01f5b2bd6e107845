// The two typing effects: the objective and the rate-us question.
#include "game/core/GTGameEconomy.h"
#include "game/ui/gameplay/GTObjectiveControl.h"
#include "game/ui/gameplay/GTRateUS.h"
#include "tests/game/ui/gameplay/GameplayUiFixture.h"

namespace gameplaytest {
namespace {

class TypingTest : public GameplayUiFixture {};

TEST_F(TypingTest, ObjectiveTypesInRealTimeAndShowsOkOnlyAfterTheLastCharacter) {
  struct Case {
    const char* what;
    int level;
    float timeScaleAtEntry;  // a scene reloaded from a paused or finished level starts at 0
  };
  const Case cases[] = {{"level 1 at normal speed", 1, 1}, {"level 12 entered frozen", 12, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.setTimeScale(c.timeScaleAtEntry);
    const std::string objective(GTGameEconomy::ObjectiveTextsArr[c.level]);
    enterGameplay(c.level);
    ASSERT_TRUE(active("ObjectiveScreen"));
    ASSERT_EQ(textOf("ObjectiveText"), objective.substr(0, 1)) << "the first character shows when typing starts";
    const double started = engine.time().realtimeSinceStartup;
    while (!active("ObjectiveOkBtn") && engine.time().realtimeSinceStartup - started < 10) engine.tick();
    const double took = engine.time().realtimeSinceStartup - started;
    EXPECT_NEAR(took, objective.size() * GTObjectiveControl::kSecondsPerCharacter, 1.5 / 60);
    EXPECT_EQ(textOf("ObjectiveText"), objective);
    EXPECT_EQ(engine.timeScale(), 0) << "the game waits for OK";
  }
}

TEST_F(TypingTest, OkNeverShowsBeforeTheWholeObjectiveIsTypedInOrder) {
  const std::string objective(GTGameEconomy::ObjectiveTextsArr[0]);
  enterGameplay(0);
  size_t shown = textOf("ObjectiveText").size();
  for (int frame = 0; frame < 2000 && !active("ObjectiveOkBtn"); ++frame) {
    engine.tick();
    const std::string text = textOf("ObjectiveText");
    if (active("ObjectiveOkBtn")) {
      EXPECT_EQ(text, objective);
      break;
    }
    // Each frame shows the objective's beginning, one character longer at most (a frame is
    // shorter than a character's time), never a character out of order or skipped.
    ASSERT_EQ(objective.compare(0, text.size(), text), 0) << "frame " << frame << ": \"" << text << "\"";
    ASSERT_GE(text.size(), shown) << "frame " << frame;
    ASSERT_LE(text.size(), shown + 1) << "frame " << frame;
    shown = text.size();
  }
  EXPECT_TRUE(active("ObjectiveOkBtn"));
}

TEST_F(TypingTest, ALevelWithoutObjectiveWarnsAndOffersOkAtOnce) {
  enterGameplay(20);  // past the last level: no objective text exists
  EXPECT_TRUE(active("ObjectiveOkBtn"));
  EXPECT_EQ(engine.timeScale(), 0);
  EXPECT_EQ(traced("level 20 has no objective"), 1u);
}

TEST_F(TypingTest, TypingSoundPlaysOncePerCharacter) {
  const std::string objective(GTGameEconomy::ObjectiveTextsArr[1]);
  enterGameplay(1);
  finishTyping();
  EXPECT_EQ(traced(R"("type":"sound")"), objective.size());
}

TEST_F(TypingTest, RateUsQuestionTypesOutThenFreezesTheGame) {
  startPlaying();
  engine.setTimeScale(1);
  // The level runner puts the rate-us dialog over the completed level's dialog.
  find("LevelCompleteScreen")->setActive(true);
  find("RateUsScreen")->setActive(true);
  engine.tick();  // the dialog's first run types the first character
  const double started = engine.time().realtimeSinceStartup;
  const std::string question = GTRateUS::kQuestion;
  ASSERT_EQ(question.size(), 26u);
  while (engine.timeScale() != 0 && engine.time().realtimeSinceStartup - started < 10) engine.tick();
  EXPECT_NEAR(engine.time().realtimeSinceStartup - started, 26 * GTRateUS::kSecondsPerCharacter, 1.5 / 60);
  EXPECT_EQ(textOf("RateUsText"), question);
  EXPECT_TRUE(active("NotNowBtn"));
  EXPECT_TRUE(active("RateNowBtn"));
}

}  // namespace
}  // namespace gameplaytest
