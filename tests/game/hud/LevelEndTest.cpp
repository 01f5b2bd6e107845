// The end of a level on the real campus: the time from OK to the goal is what the
// dialog shows and what is stored, stars follow the level's times, a best is kept
// across replays, and the campus file's star times are read with their faults reported.
#include <gtest/gtest.h>

#include "engine/ui/Widgets.h"
#include "game/core/LevelRecords.h"
#include "game/hud/LevelEndSummary.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/StarTimes.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;

namespace {

class LevelEnd : public CampusFixture {
 protected:
  // Plays `seconds` of the level, then puts the player on its goal and waits for the dialog.
  void finishAfter(double seconds) {
    engine->runFor(seconds);
    auto* t = engine->findObjectOfType<game::hud::MissionTracker>();
    ASSERT_TRUE(t && t->goal().mover);
    eng::Object* goal = engine->findObjectByPath("Level_0/Destination");
    ASSERT_TRUE(goal);
    t->goal().mover->setPosition(goal->position());
    // The dialog comes after the level's cut-scene (or its 1-s pause); the time taken stopped at the goal.
    for (int i = 0; i < 100 && !active("LevelCompleteScreen"); ++i) engine->runFor(0.1);
    ASSERT_TRUE(active("LevelCompleteScreen"));
  }
  std::string text(const char* name) { return engine->findObjectByPath(name)->getComponent<eng::UiText>()->text; }
  const game::hud::LevelEndSummary& summary() { return *engine->findObjectOfType<game::hud::LevelEndSummary>(); }
};

TEST_F(LevelEnd, TheDialogShowsTheTimeStarsAndBestAndTheRecordIsStored) {
  const StarThresholds stars = game::hud::starTimesFor(0);
  ASSERT_LT(stars.threeStars, stars.twoStars);
  load(0);
  // Slower than two stars' time: one star, a first finish, so no "new best" badge.
  ASSERT_NO_FATAL_FAILURE(finishAfter(stars.twoStars + 0.5));
  ASSERT_TRUE(summary().finish());
  const float first = *summary().finish()->record.bestSeconds;
  EXPECT_NEAR(first, stars.twoStars + 0.5, 0.2) << "from OK to the goal, in scaled time";
  EXPECT_EQ(summary().finish()->starsThisRun, 1);
  EXPECT_EQ(text("ResultTime"), "TIME  " + game::hud::resultTime(first));
  EXPECT_EQ(text("ResultBest"), "BEST  " + game::hud::resultTime(first));
  EXPECT_FALSE(active("NewBest"));
  engine->runFor(2);  // the stars have popped in
  EXPECT_EQ(engine->findObjectByPath("Star1")->getComponent<UiImage>()->sprite->source, "hud star");
  EXPECT_EQ(engine->findObjectByPath("Star2")->getComponent<UiImage>()->sprite->source, "hud star slot");
  EXPECT_EQ(levelRecord(engine->prefs(), 0).stars, 1);

  // A replay within the three-star time: a new best and three stars, the old best beaten.
  const eng::Prefs kept = engine->prefs();
  load(0, 1);
  for (const int stored : {kept.getInt(levelRecordBestKey(0)), kept.getInt(levelRecordStarsKey(0))}) EXPECT_GT(stored, 0);
  engine->prefs().setInt(levelRecordBestKey(0), kept.getInt(levelRecordBestKey(0)));
  engine->prefs().setInt(levelRecordStarsKey(0), kept.getInt(levelRecordStarsKey(0)));
  ASSERT_NO_FATAL_FAILURE(finishAfter(0.2));
  ASSERT_TRUE(summary().finish());
  EXPECT_TRUE(summary().finish()->newBest);
  EXPECT_EQ(summary().finish()->starsThisRun, 3);
  EXPECT_TRUE(active("NewBest"));
  EXPECT_LT(*levelRecord(engine->prefs(), 0).bestSeconds, first);
  EXPECT_EQ(levelRecord(engine->prefs(), 0).stars, 3);
}

// A time and the best it set read the same on the dialog, whatever float the record hands back.
TEST(ResultTime, ATimeAndTheBestItSetReadTheSame) {
  struct Case {
    float seconds;
    const char* shown;
  };
  const Case cases[] = {{0, "0:00.0"},         {-3, "0:00.0"},       {18.44f, "0:18.4"}, {18.45f, "0:18.5"},
                        {121.84f, "2:01.8"},  {121.8499f, "2:01.9"}, {59.96f, "1:00.0"}, {3599.99f, "60:00.0"}};
  for (const Case& c : cases) EXPECT_EQ(game::hud::resultTime(c.seconds), c.shown) << c.seconds;
  eng::Trace trace;
  eng::Log log(trace);
  eng::Prefs prefs(log, trace);
  for (float seconds : {121.85f, 121.8499f, 18.45f, 7.05f, 33.3333f}) {
    const LevelFinish f = recordLevelFinish(prefs, 3, seconds, {10, 20});
    ASSERT_TRUE(f.record.bestSeconds);
    EXPECT_EQ(game::hud::resultTime(*f.record.bestSeconds), game::hud::resultTime(seconds)) << seconds;
    prefs.deleteKey(levelRecordBestKey(3));
  }
}

TEST(StarTimes, EveryLevelHasItsOwnAndBadPairsAreReported) {
  std::vector<std::string> warnings;
  const auto parsed =
      game::hud::parseStarTimes(R"({"starTimes": [[4, 6], [9, 5], [3], "x", [0, 2], [7.5, 7.5]]})", warnings);
  ASSERT_EQ(parsed.size(), 6u);
  EXPECT_FLOAT_EQ(parsed[0].threeStars, 4);
  EXPECT_FLOAT_EQ(parsed[0].twoStars, 6);
  for (size_t bad : {1u, 2u, 3u, 4u}) EXPECT_FLOAT_EQ(parsed[bad].twoStars, game::hud::kDefaultStarTimes.twoStars);
  EXPECT_FLOAT_EQ(parsed[5].twoStars, 7.5f);
  EXPECT_EQ(warnings.size(), 4u);
  // The game's own file: a pair for each of the twenty levels, all sound.
  for (int level = 0; level < 20; ++level) {
    const StarThresholds t = game::hud::starTimesFor(level);
    EXPECT_LT(t.threeStars, t.twoStars) << level;
    EXPECT_NE(t.twoStars, game::hud::kDefaultStarTimes.twoStars) << "level " << level << " has its own times";
  }
}

}  // namespace
