// The controls on every level, through the real executable: from the level's start the camera
// looks over the character's shoulder, and the stick held forward for a second walks the
// character the way the camera looks. Positions come from the script's pose lines.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "tests/scenario/GameRun.h"

namespace {

constexpr int kLevels = 20;
constexpr int kFirstLevelWithOwnCharacter = 11;
// Poses taken over the second of walking.
constexpr int kSamples = 4;
// Further than this between two samples, metres, the character was placed (at the car's door), not walked.
constexpr double kJump = 2.5;

struct Flat {
  double x = 0, z = 0;
  double length() const { return std::hypot(x, z); }
};
double cosine(Flat a, Flat b) { return (a.x * b.x + a.z * b.z) / (a.length() * b.length()); }

// Reaches level `level` (0-based) through the carousel, confirms its objective, and holds the stick
// forward for a second between two poses of the character.
std::string levelScript(int level, const std::string& character) {
  std::string s =
      "frames 1\n"
      "wait 1.5\n"
      "tap PlayBtn\n"
      "wait 1.2\n";
  // With levels before n stored as done the carousel opens on level n, the next to play.
  s += "tap Level" + std::to_string(level + 1) + "\n";
  s += "wait 4.2\ncheck scene Gameplay\ncheck level " + std::to_string(level) + "\n";
  s += "wait 7\ntap ObjectiveOkBtn\nframes 2\n";
  s += "pose " + character + "\npose FootCameraRig/MainCamera\n";
  s += "stick 0 1\n";
  for (int i = 0; i < kSamples; ++i) s += "wait " + std::to_string(1.0 / kSamples) + "\npose " + character + "\n";
  s += "stick 0 0\nquit\n";
  return s;
}

Flat flat(const nlohmann::json& v) { return {v.at(0).get<double>(), v.at(2).get<double>()}; }

TEST(Controls, OnEveryLevelTheStickForwardWalksTheWayTheCameraLooks) {
  std::vector<std::string> characters;
  for (int level = 0; level < kLevels; ++level)
    characters.push_back(level < kFirstLevelWithOwnCharacter ? "Player" : "Character_" + std::to_string(level));
  // A few games at a time: each is a whole process.
  constexpr int kAtOnce = 4;
  std::vector<scenario::GameRun> done;
  for (int first = 0; first < kLevels; first += kAtOnce) {
    std::vector<std::future<scenario::GameRun>> batch;
    for (int level = first; level < std::min(kLevels, first + kAtOnce); ++level) {
      const std::string settings = "kKEYMaxUnlockedLvl=" + std::to_string(level) + "\n";
      batch.push_back(std::async(std::launch::async, [=, script = levelScript(level, characters[size_t(level)])] {
        return scenario::runGame("controls-" + std::to_string(level), script, settings, {"--start-scene", "Menus"});
      }));
    }
    for (auto& f : batch) done.push_back(f.get());
  }
  for (int level = 0; level < kLevels; ++level) {
    const scenario::GameRun& run = done[size_t(level)];
    SCOPED_TRACE("level " + std::to_string(level) + ", trace in " + run.folder);
    EXPECT_EQ(run.exitStatus, 0);
    for (const auto* c : run.ofType("check")) EXPECT_TRUE(c->value("ok", false)) << c->value("what", "");
    const auto poses = run.ofType("pose");
    ASSERT_EQ(poses.size(), size_t(2 + kSamples));
    const auto &before = *poses[0], &camera = *poses[1];
    EXPECT_EQ(before.value("name", ""), characters[size_t(level)]);
    EXPECT_EQ(camera.value("name", ""), "FootCameraRig/MainCamera");
    const Flat look = flat(camera.at("forward"));
    const Flat facing = flat(before.at("forward"));
    // On the car levels the character may reach the car point within the second and get in.
    const Flat p0 = flat(before.at("position"));
    Flat p1 = p0;
    for (int i = 0; i < kSamples; ++i) {
      const Flat p = flat(poses[size_t(2 + i)]->at("position"));
      if (std::hypot(p.x - p1.x, p.z - p1.z) > kJump) break;
      p1 = p;
    }
    const Flat walked{p1.x - p0.x, p1.z - p0.z};
    EXPECT_GT(cosine(look, facing), 0.95) << "the camera starts behind the character";
    EXPECT_GT(walked.length(), 1.2) << "the stick walks the character";
    EXPECT_GT(cosine(walked, look), 0.9) << "forward is the way the camera looks";
    const double yaw = before.value("yaw", -1.0);
    EXPECT_NEAR(std::sin(yaw * M_PI / 180), facing.x / facing.length(), 1e-3) << "yaw and forward agree";
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.folder);
  }
}

// A stick already held when OK is pressed (a key kept down through the objective) walks the way the
// level starts facing from the first step, not the way the camera looked before the level began.
TEST(Controls, AStickHeldThroughTheObjectiveWalksTheWayTheLevelStartsFacing) {
  for (const int level : {1, 3}) {  // turned where it stands; placed across the campus and turned
    SCOPED_TRACE("level " + std::to_string(level));
    std::string s = "frames 1\nwait 1.5\ntap PlayBtn\nwait 1.2\ntap Level" +
                    std::to_string(level + 1) + "\nwait 4.2\ncheck level " + std::to_string(level) + "\n";
    s += "until active ObjectiveOkBtn 15\nstick 0 1\ntap ObjectiveOkBtn\nwait 0.5\npose Player\n";
    s += "pose Level_" + std::to_string(level) + "/PlayerPos\nquit\n";
    const scenario::GameRun run =
        scenario::runGame("held-" + std::to_string(level), s, "kKEYMaxUnlockedLvl=" + std::to_string(level) + "\n",
                          {"--start-scene", "Menus"});
    EXPECT_EQ(run.exitStatus, 0);
    const auto poses = run.ofType("pose");
    ASSERT_EQ(poses.size(), 2u);
    const Flat walked = [&] {
      const Flat end = flat(poses[0]->at("position")), start = flat(poses[1]->at("position"));
      return Flat{end.x - start.x, end.z - start.z};
    }();
    ASSERT_GT(walked.length(), 1.0);
    EXPECT_GT(cosine(walked, flat(poses[1]->at("forward"))), 0.999) << "walked straight along the start's facing";
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.folder);
  }
}

}  // namespace
