// Frames of play must not walk the whole scene: lookups by type or path cost as much as there
// are objects, so a per-frame path that makes one slows every level with the size of the campus.
// The autopilot plays each campus level headless; only the engine's frames are counted (not this
// test's own checks), and a walk is allowed only on the few frames where something happens (a
// screen opens, a cut-scene starts), never frame after frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/levels/LevelScene.h"

namespace {

constexpr int kLevels = 20;
constexpr double kGiveUpSeconds = 90;
// Frames of one play that may walk the scene: the events of a level, not its frames (a walk
// every half second would pass the rule below and fail this one).
constexpr int kEventFrames = 8;
constexpr int kDialogFrames = 300;
// Walks in a row that make a per-frame path, whatever the events.
constexpr int kRun = 3;

struct Walks {
  int frames = 0;         // frames played
  int framesWalking = 0;  // frames in which the engine walked the scene
  int longestRun = 0;     // most such frames in a row
  int firstFrame = -1;    // the first of the longest run

  void tick(eng::Engine& engine) {
    const uint64_t before = engine.sceneWalks();
    engine.tick();
    ++frames;
    const bool walked = engine.sceneWalks() != before;
    framesWalking += walked;
    run_ = walked ? run_ + 1 : 0;
    if (run_ > longestRun) longestRun = run_, firstFrame = frames - run_;
  }

 private:
  int run_ = 0;
};

struct Play {
  Walks walks;
  bool completed = false;
};

Play play(int level, const game::campus::CampusData& campus) {
  eng::Engine engine;
  bench::loadLevelScene(engine, level, campus);
  Play p;
  // The objective dialog's frames count too; their first two run the objects' first steps.
  for (int i = 0; i < kDialogFrames; ++i) p.walks.tick(engine);
  if (!bench::startAutopilot(engine)) return p;
  const bench::LevelEnd end(engine);
  const double start = engine.time().time;
  while (end.found() && !end.over() && engine.time().time - start < kGiveUpSeconds) p.walks.tick(engine);
  p.completed = end.won();
  return p;
}

TEST(SceneWalks, NoLevelWalksTheSceneFrameAfterFrame) {
  std::vector<std::string> warnings;
  std::string error;
  auto campus = game::campus::loadCampusData(game::campus::defaultCampusPath(), warnings, error);
  ASSERT_TRUE(campus) << error;
  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    const Play p = play(level, *campus);
    const Walks& w = p.walks;
    EXPECT_TRUE(p.completed) << "the play must reach its end for the count to cover it";
    EXPECT_LT(w.longestRun, kRun) << w.longestRun << " frames in a row from frame " << w.firstFrame;
    EXPECT_LE(w.framesWalking, kEventFrames) << "of " << w.frames << " frames";
  }
}

// A component that looks something up by type or by path each frame, as the faults this catches did.
struct LooksUpEveryFrame : eng::Component {
  bool byPath = false;
  void update() override {
    if (byPath)
      engine().findObjectByPath("Player");
    else
      engine().findObjectOfType<LooksUpEveryFrame>();
  }
};

TEST(SceneWalks, ALookupEveryFrameIsCaught) {
  for (bool byPath : {false, true}) {
    eng::Engine engine;
    engine.createObject("Looker").addComponent<LooksUpEveryFrame>().byPath = byPath;
    Walks w;
    for (int i = 0; i < 10; ++i) w.tick(engine);
    EXPECT_EQ(w.longestRun, 10) << (byPath ? "by path" : "by type");
  }
}

}  // namespace
