// Every level run is recorded; a recording played back gives its run again exactly: the same
// events at the same frames and times, and the player where they were at every mark (a replay
// that goes another way exits 1 and says at which frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/TapeFile.h"
#include "tests/scenario/AllLevelsScript.h"
#include "tests/scenario/GameRun.h"

namespace {

namespace fs = std::filesystem;

// What the simulation itself puts in the trace. The rest comes from the world around a run (the
// network, ads, analytics, the script's own checks) or from the recorder, which a replay has not.
const std::set<std::string> kSimulationTypes = {"sound", "timescale", "click", "scene", "pause", "quality"};

std::vector<std::string> simulationLines(const scenario::GameRun& run, int64_t from, int64_t to) {
  std::vector<std::string> out;
  for (const auto& t : run.trace) {
    const int64_t frame = t.value("frame", int64_t(-1));
    if (frame < from || frame > to || !kSimulationTypes.count(t.value("type", ""))) continue;
    // The sound held while an ad is up is the ad's doing, not the run's.
    if (t.contains("paused") && t.value("type", "") == "sound") continue;
    out.push_back(t.dump());
  }
  return out;
}

// The frames a replay played: from its scene's load to its last recorded frame.
std::pair<int64_t, int64_t> playedFrames(const scenario::GameRun& replay) {
  int64_t first = -1, count = 0;
  for (const auto& t : replay.trace) {
    const std::string type = t.value("type", "");
    if (type == "scene" && first < 0) first = t.value("frame", int64_t(-1));
    if (type == "replay" && t.contains("played")) count = t.value("played", int64_t(0));
  }
  return {first, first + count - 1};
}

void expectReplaysAsRecorded(const scenario::GameRun& original, const std::string& file) {
  SCOPED_TRACE(file);
  const scenario::GameRun replay = scenario::replayRun(file);
  EXPECT_EQ(replay.exitStatus, 0) << "the replay went another way; trace beside " << file;
  const auto [from, to] = playedFrames(replay);
  ASSERT_GT(from, 0) << "the replay loaded no scene";
  ASSERT_GT(to, from) << "the replay says it played no frames";
  const auto expected = simulationLines(original, from, to), got = simulationLines(replay, from, to);
  EXPECT_GT(expected.size(), 3u);
  const auto [e, g] = std::mismatch(expected.begin(), expected.end(), got.begin(), got.end());
  if (e != expected.end() || g != got.end())
    ADD_FAILURE() << "the traces part at line " << (e - expected.begin()) << " of " << expected.size() << ":\n  run:    "
                  << (e != expected.end() ? *e : "(ends)") << "\n  replay: " << (g != got.end() ? *g : "(ends)");
}

TEST(Replays, EveryRunOfTheWholeGameReplaysToTheSameTrace) {
  const scenario::GameRun run = scenario::runGame("replays-all-levels", scenario::allLevelsScript());
  ASSERT_EQ(run.exitStatus, 0) << "trace in " << run.folder;
  const std::string shelf = run.folder + "/data/replays";
  // Every level's best finish, and the recent runs, which hold the last level lost to its guard.
  std::vector<std::string> files;
  for (int n = 1; n <= scenario::kLevels; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/level-%02d-best.smr", n);
    ASSERT_TRUE(fs::is_regular_file(shelf + name)) << "no best run of level " << n;
    files.push_back(shelf + name);
  }
  size_t recent = 0;
  for (const auto& e : fs::directory_iterator(shelf))
    if (e.path().filename().string().starts_with("recent-") && e.path().extension() == ".smr") {
      ++recent;
      files.push_back(e.path().string());
    }
  EXPECT_EQ(recent, 10u) << "the last ten runs are kept";
  for (const std::string& f : files) expectReplaysAsRecorded(run, f);
  if (!::testing::Test::HasFailure()) fs::remove_all(run.folder);
}

// A window's frames come as the machine gives them: a run on the wall clock, with its uneven
// frames, replays on the virtual clock to the same trace.
TEST(Replays, ARunOnTheWallClockReplaysOnTheVirtualClockToTheSameTrace) {
  const std::string script =
      "frames 1\n"
      "until active PlayBtn 30\n"
      "tap PlayBtn\n"
      "wait 1.5\n"  // an interstitial the button may ask for closes itself
      "until active Level1 30\n"
      "tap Level1\n"
      "until scene Gameplay 30\n"
      "autopilot on\n"
      "until active ObjectiveOkBtn 30\n"
      "tap ObjectiveOkBtn\n"
      "until active LevelCompleteScreen 30\n"
      "quit\n";
  const scenario::GameRun run =
      scenario::runGame("replays-wall-clock", script, "", {"--realtime"});
  ASSERT_EQ(run.exitStatus, 0) << "trace in " << run.folder;
  const std::string file = run.folder + "/data/replays/level-01-best.smr";
  ASSERT_TRUE(fs::is_regular_file(file));
  expectReplaysAsRecorded(run, file);

  // Another build's recording says so, and plays only when forced.
  std::string error;
  std::optional<eng::Recording> r = eng::readRecording(file, error);
  ASSERT_TRUE(r) << error;
  r->header.build = "0.9-old";
  const std::string old = run.folder + "/old-build.smr";
  ASSERT_TRUE(eng::writeRecording(old, *r, error)) << error;
  const scenario::GameRun refused = scenario::replayRun(old);
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.stderrText.find("made by version 0.9-old"), std::string::npos) << refused.stderrText;
  EXPECT_EQ(scenario::replayRun(old, {"--force"}).exitStatus, 0);
  if (!::testing::Test::HasFailure()) fs::remove_all(run.folder);
}

TEST(Replays, ADamagedOrForeignRecordingIsRefusedWithOneLine) {
  const std::string folder = (fs::temp_directory_path() / "sm-replay-refused").string();
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"empty", "", "not a recording of this game"},
      {"text", "hello, this is not a replay\n", "not a recording of this game"},
      {"future-format", std::string("SMREPLAY") + '\x07' + '\x00' + std::string(40, '\0'), "format 7"},
      {"damaged", std::string("SMREPLAY") + '\x01' + '\x00' + std::string(40, 'x'), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name + ".smr";
    std::ofstream(path, std::ios::binary) << c.bytes;
    const scenario::GameRun r = scenario::replayRun(path);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
  }
  fs::remove_all(folder);
}

// Level 1 from the menus by the autopilot; `atOk` and `inPlay` are the script's lines before the
// objective's OK and a second into play.
std::string levelOneByAutopilot(const std::string& atOk, const std::string& inPlay) {
  return "frames 1\n"
         "wait 5.2\n"
         "tap PlayBtn\n"
         "wait 1.5\n"
         "tapif LeftArrow\n"  // the carousel opens on the next level to play once the first is done
         "wait 0.5\n"
         "tap Level1\n"
         "until scene Gameplay 30\n"
         "autopilot on\n"
         "until active ObjectiveOkBtn 30\n" +
         atOk +
         "tap ObjectiveOkBtn\n"
         "wait 1\n" +
         inPlay +
         "until active LevelCompleteScreen 30\n"
         "check inactive GhostFigure\n"
         "quit\n";
}

// The second time a level is played, its best run goes beside the player and says at each
// quarter of the way how far ahead or behind they are.
TEST(Replays, TheBestRunIsRacedAsAGhostTheNextTime) {
  const std::string folder = (fs::temp_directory_path() / "sm-replay-ghost").string();
  fs::remove_all(folder);
  const std::string script = levelOneByAutopilot("check inactive GhostFigure\n", "check active GhostFigure\n");
  const std::vector<std::string> args = {"--data-dir", folder + "/data"};
  // The first time there is no best run: the check that the ghost shows fails, and nothing is said.
  const scenario::GameRun first = scenario::runGame("ghost-first", script, "", args);
  EXPECT_EQ(first.exitStatus, 1);
  EXPECT_TRUE(first.ofType("ghost").empty());
  const scenario::GameRun second = scenario::runGame("ghost-second", script, "", args);
  EXPECT_EQ(second.exitStatus, 0) << "trace in " << second.folder;
  const auto quarters = second.ofType("ghost");
  ASSERT_EQ(quarters.size(), 3u);
  for (int q = 0; q < 3; ++q) {
    EXPECT_EQ(quarters[size_t(q)]->value("quarter", 0), q + 1);
    // The same bot on the same way: within a few frames of its best.
    EXPECT_LT(std::fabs(quarters[size_t(q)]->value("behind", 9.0)), 0.5);
  }
  fs::remove_all(folder);
  fs::remove_all(first.folder);
  fs::remove_all(second.folder);
}

// Switched off in the player's settings, a level with a best run shows no ghost.
TEST(Replays, TheGhostStaysAwayWhenSwitchedOff) {
  const std::string folder = (fs::temp_directory_path() / "sm-replay-ghost-off").string();
  fs::remove_all(folder);
  const std::string play = levelOneByAutopilot("", "check inactive GhostFigure\n");
  const std::vector<std::string> args = {"--data-dir", folder + "/data"};
  const scenario::GameRun first = scenario::runGame("ghost-off-first", play, "", args);
  ASSERT_EQ(first.exitStatus, 0) << "trace in " << first.folder;
  std::ofstream(folder + "/data/settings.ini") << "replay.ghost = 0\n";
  const scenario::GameRun second = scenario::runGame("ghost-off-second", play, "", args);
  EXPECT_EQ(second.exitStatus, 0) << "trace in " << second.folder;
  EXPECT_TRUE(second.ofType("ghost").empty()) << "no split is told without a ghost";
  fs::remove_all(folder);
  fs::remove_all(first.folder);
  fs::remove_all(second.folder);
}

}  // namespace
