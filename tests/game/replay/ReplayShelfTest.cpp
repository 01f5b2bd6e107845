// What the data folder keeps of the runs, and how the ghost follows the best one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/TapeFile.h"
#include "game/replay/GhostRun.h"
#include "game/replay/ReplayShelf.h"

namespace {

namespace fs = std::filesystem;
using game::replay::GhostRun;
using game::replay::ReplayShelf;

eng::Recording run(int level, const char* outcome, float seconds, uint64_t hash = 7) {
  eng::Recording r;
  r.header.level = level;
  r.header.outcome = outcome;
  r.header.playSeconds = seconds;
  r.header.contentHash = hash;
  r.frames.resize(3);
  return r;
}

TEST(ReplayShelf, KeepsTheLastTenRunsAndEachLevelsFastestFinish) {
  const std::string folder = (fs::temp_directory_path() / "sm-replay-shelf").string();
  fs::remove_all(folder);
  const ReplayShelf shelf(folder);
  std::string error;
  struct Step {
    const char* outcome;
    float seconds;
    uint64_t hash;
    float bestAfter;
  };
  // A fail is no best; a slower finish keeps the best; a faster one takes its place; a best made
  // in another campus is beaten by any finish in this one.
  const Step steps[] = {{"fail", 5, 7, -1}, {"complete", 30, 7, 30}, {"complete", 35, 7, 30}, {"quit", 1, 7, 30},
                        {"complete", 22, 7, 22}, {"complete", 50, 8, 50}, {"complete", 40, 7, 40}};
  for (const Step& s : steps) {
    ASSERT_FALSE(shelf.keep(run(2, s.outcome, s.seconds, s.hash), error).empty()) << error;
    std::optional<eng::Recording> best = shelf.best(2, error);
    if (s.bestAfter < 0) {
      EXPECT_FALSE(best);
    } else {
      ASSERT_TRUE(best) << error;
      EXPECT_EQ(best->header.playSeconds, s.bestAfter) << s.outcome << " " << s.seconds;
    }
  }
  for (int i = 0; i < 12; ++i) shelf.keep(run(3, "quit", float(i)), error);
  const auto recent = shelf.recent();
  ASSERT_EQ(recent.size(), ReplayShelf::kRecentKept);
  std::optional<eng::Recording> newest = eng::readRecording(recent.front(), error);
  ASSERT_TRUE(newest) << error;
  EXPECT_EQ(newest->header.playSeconds, 11);

  // A damaged best is passed over and the next finish takes its place.
  std::ofstream(shelf.bestPath(5)) << "not a recording";
  EXPECT_FALSE(shelf.best(5, error));
  EXPECT_FALSE(error.empty());
  shelf.keep(run(5, "complete", 90), error);
  EXPECT_TRUE(shelf.best(5, error));
  fs::remove_all(folder);
}

TEST(GhostRun, FollowsTheBestRunBetweenItsMarks) {
  std::vector<eng::TapeMark> marks = {
      {0, 0, 0, 0, 350, 0.0f, 0.0f, 0},
      {6, 1, 0, 0, 10, 1.0f, 0.3f, 0},
      {12, 3, 0, 0, 10, 2.0f, 0.6f, 1},
  };
  struct Case {
    float t;
    std::optional<float> x, yaw;
    int riding;
  };
  const Case cases[] = {
      {-1, 0, 350, 0},            // before its start: where it started
      {0.5f, 0.5f, 0, 0},         // half way, turning the short way round through 0
      {1.5f, 2, 10, 0},           // still on foot until the mark that says otherwise
      {2, 3, 10, 1},              // in the car from that mark
      {2.5f, std::nullopt, {}, 0},  // past its end: the best run is home
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    std::optional<eng::TapeMark> at = GhostRun::poseAt(marks, c.t);
    ASSERT_EQ(at.has_value(), c.x.has_value());
    if (!at) continue;
    EXPECT_FLOAT_EQ(at->x, *c.x);
    EXPECT_NEAR(std::fmod(at->yaw + 360, 360), *c.yaw, 1e-3);
    EXPECT_EQ(at->riding, c.riding);
  }
  EXPECT_EQ(GhostRun::secondsAtProgress(marks, 0.25f), 1.0f);
  EXPECT_EQ(GhostRun::secondsAtProgress(marks, 0.5f), 2.0f);
  EXPECT_FALSE(GhostRun::secondsAtProgress(marks, 0.75f));
}

}  // namespace
