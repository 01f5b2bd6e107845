// The car levels played by hand, through the real executable: the keys held as a
// player holds them (throttle, steering, and a flick of the mouse to look where to
// walk), never the autopilot. The car must get out of the car park, round the
// plaza and through the main gate, or up the east side to the hand-back point,
// without sticking on a post or a bench on the way.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/scenario/GameRun.h"

namespace {

// Reaches level `level` (0-based) through the carousel and confirms its objective; the drive follows.
std::string reach(int level) {
  return "frames 1\nwait 1.5\ntap PlayBtn\nwait 1.2\ntap Level" + std::to_string(level + 1) +
         "\nuntil scene Gameplay 10\ncheck level " + std::to_string(level) +
         "\nuntil active ObjectiveOkBtn 15\ntap ObjectiveOkBtn\nframes 3\n";
}

struct Drive {
  int level;
  const char* keys;
};

const Drive kDrives[] = {
    // To the car, then west along the car park a little south of the plaza's bench, slowing for the
    // turn, left through the main gate to the visitor.
    {3,
     "stick 0 1\nwait 1.2\ncheck active Level_3/Car/CarCamera\n"
     "stick -0.35 1\nwait 0.6\nstick 0.35 1\nwait 0.6\nstick 0 1\nwait 0.3\n"
     "stick 0 0.3\nwait 3.4\nstick -1 0.3\nwait 2.8\nstick 0 0.5\nwait 6\n"
     "check active LevelCompleteScreen\n"},
    // Straight up the east side to the hand-back point, then on foot across to the sports ground.
    {7,
     "stick 0 1\nwait 1\ncheck active Level_7/Car/CarCamera\nwait 2.5\nstick 0 0.4\nwait 3\n"
     "check active Player\nstick 0 0\nwait 0.5\n"
     "axis \"Joystick Move X\" -1\nwait 0.24\naxis \"Joystick Move X\" 0\nstick 0 1\nwait 14\n"
     "check active LevelCompleteScreen\n"},
    // Up the east side bearing left to the hand-back point, then on foot into the cafeteria.
    {12,
     "stick 0 1\nwait 1\ncheck active Level_12/Car/CarCamera\nwait 0.8\n"
     "stick -0.5 1\nwait 0.6\nstick 0 1\nwait 1\nstick 0 0.5\nwait 3\ncheck active Character_12\nwait 0.5\n"
     "axis \"Joystick Move X\" 1\nwait 0.14\naxis \"Joystick Move X\" 0\nstick 0 1\nwait 3.6\n"
     "axis \"Joystick Move X\" 1\nwait 0.27\naxis \"Joystick Move X\" 0\nwait 2.5\nstick 0 0\nwait 2\n"
     "check active LevelCompleteScreen\n"},
};

TEST(CarByHand, EveryCarLevelIsWonWithTheKeysAlone) {
  std::vector<std::future<scenario::GameRun>> runs;
  for (const Drive& d : kDrives) {
    const std::string settings = "kKEYMaxUnlockedLvl=" + std::to_string(d.level) + "\n";
    runs.push_back(std::async(std::launch::async, [=] {
      return scenario::runGame("by-hand-" + std::to_string(d.level), reach(d.level) + d.keys + "quit\n", settings,
                               {"--start-scene", "Menus"});
    }));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    const scenario::GameRun run = runs[i].get();
    SCOPED_TRACE("level " + std::to_string(kDrives[i].level) + ", trace in " + run.folder);
    EXPECT_EQ(run.exitStatus, 0);
    const auto checks = run.ofType("check");
    EXPECT_GE(checks.size(), 3u);
    for (const auto* c : checks) EXPECT_TRUE(c->value("ok", false)) << c->value("what", "");
    bool autopilot = false;
    for (const auto* l : run.ofType("log")) autopilot = autopilot || l->value("text", "") == "autopilot on";
    EXPECT_FALSE(autopilot);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.folder);
  }
}

}  // namespace
