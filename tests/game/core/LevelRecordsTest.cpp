// Best times and stars: what a finish stores, that it survives a restart, and
// that stored values this code could not have written read as no record.
#include "game/core/LevelRecords.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "game/core/GTConstants.h"

namespace {

// Feeds finish times through the record code into a settings file and reads the best time and
// stars back. A second engine or settings object opened on the same path stands for a restart, so
// what it reads must have come from disk. The damage test works the other way round, writing the
// file by hand before anything opens it. All finishes are judged by these limits: up to 13 s earns
// three stars, up to 20 s two, and anything slower one.
const StarThresholds kThresholds{13.f, 20.f};  // a level the autopilot finishes in 10 s

class LevelRecordsTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("records-" + std::to_string(::getpid()));
  // Only the directory is created in the set-up, so the first open finds no file, as on a fresh
  // install.
  std::string path = (dir / "prefs").string();
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST(LevelRecordsStars, ThresholdsAreInclusiveAndAFinishEarnsAtLeastOneStar) {
  // Each limit is tried exactly and just past it: 13 s still earns three stars, 13.01 s only two.
  const std::pair<float, int> cases[] = {{5.f, 3}, {13.f, 3}, {13.01f, 2}, {20.f, 2}, {20.5f, 1}, {500.f, 1}};
  for (auto [seconds, stars] : cases) EXPECT_EQ(starsForTime(seconds, kThresholds), stars) << seconds << " s";
}

TEST_F(LevelRecordsTest, BestOnlyFallsStarsOnlyRiseAndBothSurviveARestart) {
  {
    // The inner block destroys this engine before the next one opens the same file.
    eng::Engine e;
    e.log().setEcho(false);
    e.prefs().open(path);
    EXPECT_FALSE(levelRecord(e.prefs(), 4).bestSeconds) << "a fresh install has no record";

    LevelFinish first = recordLevelFinish(e.prefs(), 4, 18.25f, kThresholds);
    EXPECT_TRUE(first.newBest);
    EXPECT_EQ(first.starsThisRun, 2);
    // 25 s is past the 20 s limit, so the run earns one star, while the record keeps 18.25 s and
    // two stars. The result reports the run and the record separately.
    LevelFinish slower = recordLevelFinish(e.prefs(), 4, 25.f, kThresholds);
    EXPECT_FALSE(slower.newBest);
    EXPECT_EQ(slower.starsThisRun, 1);
    EXPECT_FLOAT_EQ(*slower.record.bestSeconds, 18.25f);
    EXPECT_EQ(slower.record.stars, 2) << "a worse run never takes stars away";
    LevelFinish faster = recordLevelFinish(e.prefs(), 4, 12.5f, kThresholds);
    EXPECT_TRUE(faster.newBest);
    EXPECT_EQ(faster.record.stars, 3);
  }
  eng::Engine e;
  e.log().setEcho(false);
  e.prefs().open(path);
  LevelRecord r = levelRecord(e.prefs(), 4);
  ASSERT_TRUE(r.bestSeconds);
  EXPECT_FLOAT_EQ(*r.bestSeconds, 12.5f);
  EXPECT_EQ(r.stars, 3);
  EXPECT_FALSE(levelRecord(e.prefs(), 5).bestSeconds) << "records are per level";
  EXPECT_EQ(e.prefs().getInt(GTConstants::kKEYMaxUnlockedLvl, 0), 0) << "records leave progress alone";
}

TEST_F(LevelRecordsTest, DamagedStoredValuesReadAsNoRecordAndAreReplacedByTheNextFinish) {
  // Values no finish can produce: a zero or negative time, one longer than an
  // hour, stars out of range, stars without a time.
  std::ofstream(path) << "prefs 1\n"
                      << "record.0.bestMs=-40\nrecord.0.stars=3\n"
                      << "record.1.bestMs=0\nrecord.1.stars=2\n"
                      << "record.2.bestMs=999999999\nrecord.2.stars=1\n"
                      << "record.3.bestMs=9000\nrecord.3.stars=7\n"
                      << "record.4.stars=3\n";
  eng::Engine e;
  e.log().setEcho(false);
  e.prefs().open(path);
  // Level 3 is left out because its time is valid and is kept; it is checked on its own below.
  for (int level : {0, 1, 2, 4}) {
    LevelRecord r = levelRecord(e.prefs(), level);
    EXPECT_FALSE(r.bestSeconds) << "level " << level;
    EXPECT_EQ(r.stars, 0) << "level " << level;
  }
  // 9000 ms reads as 9 s, while 7 stars is above the maximum of three and reads as none.
  LevelRecord keptTime = levelRecord(e.prefs(), 3);
  EXPECT_FLOAT_EQ(keptTime.bestSeconds.value_or(0), 9.f) << "a sound time stays when only its stars are damaged";
  EXPECT_EQ(keptTime.stars, 0);

  LevelFinish f = recordLevelFinish(e.prefs(), 0, 30.f, kThresholds);
  EXPECT_TRUE(f.newBest) << "a damaged best is beaten by any finish";
  EXPECT_EQ(f.record.stars, 1);
  // Opened while the engine is still alive, so the finish must already be in the file and not wait
  // for shutdown.
  eng::Prefs reread(e.log(), e.trace());
  reread.open(path);
  EXPECT_FLOAT_EQ(levelRecord(reread, 0).bestSeconds.value_or(0), 30.f);
  EXPECT_EQ(levelRecord(reread, 0).stars, 1);
}

}  // namespace
