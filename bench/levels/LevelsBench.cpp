// Frames per second of wall time while the autopilot plays each campus level on
// the virtual clock: the whole headless frame (interface, navigation, physics,
// components, timed sequences), no rendering. The baseline, measured in the same
// run, is the objective dialog's frame of the same scene: everything built, the
// level not yet running. Target: every level above 30,000 frames per second.
//
//   bench_levels [--repeat N]   (best of N plays per level, default 3)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/levels/LevelScene.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLevels = 20;
constexpr double kTargetFps = 30000;
// Game seconds after which a level that has not ended counts as a failed play.
constexpr double kGiveUpSeconds = 60;
constexpr int kBaselineFrames = 300;

struct Play {
  double fps = 0, baselineFps = 0;
  int frames = 0;
  bool completed = false;
};

Play playLevel(int level, const game::campus::CampusData& campus) {
  eng::Engine engine;
  bench::loadLevelScene(engine, level, campus);

  Play p;
  auto t0 = Clock::now();
  for (int i = 0; i < kBaselineFrames; ++i) engine.tick();
  p.baselineFps = kBaselineFrames / std::chrono::duration<double>(Clock::now() - t0).count();
  if (!bench::startAutopilot(engine)) return p;
  const bench::LevelEnd end(engine);
  if (!end.found()) return p;

  const double start = engine.time().time;
  t0 = Clock::now();
  while (!end.over() && engine.time().time - start < kGiveUpSeconds) {
    engine.tick();
    ++p.frames;
  }
  p.fps = p.frames / std::chrono::duration<double>(Clock::now() - t0).count();
  p.completed = end.won();
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 3;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
  std::vector<std::string> warnings;
  std::string error;
  auto campus = game::campus::loadCampusData(game::campus::defaultCampusPath(), warnings, error);
  if (!campus) {
    std::fprintf(stderr, "bench_levels: %s\n", error.c_str());
    return 2;
  }
  std::printf("%-6s %8s %12s %12s %8s  %s\n", "level", "frames", "fps", "baseline", "ratio", "");
  bool allFast = true, allDone = true;
  for (int level = 0; level < kLevels; ++level) {
    Play best;
    for (int r = 0; r < repeat; ++r) {
      Play p = playLevel(level, *campus);
      if (p.fps > best.fps) best = p;
    }
    const bool fast = best.fps > kTargetFps;
    allFast = allFast && fast;
    allDone = allDone && best.completed;
    std::printf("%-6d %8d %12.0f %12.0f %8.2f  %s%s\n", level, best.frames, best.fps, best.baselineFps,
                best.fps / best.baselineFps, best.completed ? "" : "NOT COMPLETED ", fast ? "" : "below target");
  }
  std::printf("%s\n", allFast && allDone ? "every level above the target" : "some level missed the target");
  return allFast && allDone ? 0 : 1;
}
