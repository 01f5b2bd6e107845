// Frame cost of the game's own campus, off-screen at 1280 x 720.
//
// First, headless, every level is started (objective typed, OK tapped, camera settled) and
// what its start view holds is counted; the level whose view holds the most characters and
// buildings, and which stays in play for the whole measurement, is the one measured. Then,
// with an off-screen display, a scene with only a camera (sky and nothing else) is the
// baseline, and the chosen level start is rendered for N frames at quality 0 and 2, the
// character standing while the others walk. Printed: frames per second, milliseconds per
// frame (simulation, render and present), the renderer's CPU time per frame (submit:
// collection plus GL calls; under Mesa's software rasteriser this includes the vertex stage;
// collect: walking the scene), draw calls, the ratios to the baseline of the same quality, and
// the static chunks drawn of all there are (the rest lie outside the view).
//
//   bench_game_render [frames] [--level N] [--screenshot PREFIX] [--views PREFIX] [--passes]
//
// --passes then runs the campus and the camera-only scene again with the renderer waiting for
// the GPU after every pass, and prints the milliseconds each pass took (those runs are slower
// as a whole for the waiting: the first table's figures come from runs without it).
//
// --views measures five fixed places (the plaza, a corridor, a classroom, the car park, the
// sports ground) at quality 0 and 2 and writes each into PREFIX-PLACE-qN.png.
//
// Every row gives the static and the moving triangles drawn, and how many of them own a
// pixel of the picture (counted after the timed frames, with everything drawn).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/game_render/GameWorld.h"
#include "bench/game_render/LoopbackProbe.h"
#include "bench/game_render/ViewCount.h"
#include "engine/core/Visual.h"
#include "engine/render/Renderer.h"

namespace {

constexpr int kLevelCount = 20;
constexpr int kWarmupFrames = 30;  // shader compiles, static merge, sign textures

struct Result {
  double msPerFrame = 0, submitMs = 0, collectMs = 0;
  int drawCalls = 0, sceneWidth = 0, sceneHeight = 0;
  size_t chunksDrawn = 0, chunks = 0, chunksHidden = 0, trianglesDrawn = 0;
  size_t movingDrawn = 0, staticVisible = 0, movingVisible = 0;
};

Result measure(bench::GameWorld& world, int frames) {
  const eng::Renderer& r = *world.display->renderer();
  for (int i = 0; i < kWarmupFrames; ++i) world.frame();
  double submit = 0, collect = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    world.frame();
    submit += r.stats().submitMilliseconds;
    collect += r.stats().collectMilliseconds;
  }
  const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  Result out{total / frames,          submit / frames,          collect / frames,
             r.stats().drawCalls,     r.stats().sceneWidth,     r.stats().sceneHeight,
             r.stats().staticChunksDrawn, r.stats().staticChunks, r.stats().staticChunksHidden,
             r.stats().staticTrianglesDrawn, r.stats().movingTrianglesDrawn};
  // After the timed frames: counting draws the scene again and waits for it.
  world.display->renderer()->countVisibleTriangles(out.staticVisible, out.movingVisible);
  return out;
}

void printHeader() {
  std::printf("%-24s %7s %9s %10s %11s %6s %9s %13s %14s %9s %7s %17s %15s\n", "run", "fps", "ms/frame", "submit ms",
              "collect ms", "draws", "3D px", "frame / base", "submit / base", "chunks", "hidden",
              "static drawn/seen", "moving drawn/seen");
}

void printRow(const std::string& name, const Result& r, const Result& b) {
  const std::string px = std::to_string(r.sceneWidth) + "x" + std::to_string(r.sceneHeight);
  const std::string chunks = std::to_string(r.chunksDrawn) + "/" + std::to_string(r.chunks);
  const std::string statics = std::to_string(r.trianglesDrawn) + "/" + std::to_string(r.staticVisible);
  const std::string moving = std::to_string(r.movingDrawn) + "/" + std::to_string(r.movingVisible);
  std::printf("%-24s %7.1f %9.3f %10.3f %11.3f %6d %9s %13.2f %14.2f %9s %7zu %17s %15s\n", name.c_str(),
              1000.0 / r.msPerFrame, r.msPerFrame, r.submitMs, r.collectMs, r.drawCalls, px.c_str(),
              b.msPerFrame > 0 ? r.msPerFrame / b.msPerFrame : 0.0, b.submitMs > 0 ? r.submitMs / b.submitMs : 0.0,
              chunks.c_str(), r.chunksHidden, statics.c_str(), moving.c_str());
}

using PassTimes = std::array<double, std::tuple_size_v<decltype(eng::RenderStats::passMilliseconds)>>;

/// Milliseconds per pass, averaged over `frames` frames, with the renderer timing every pass.
PassTimes measurePasses(bench::GameWorld& world, int frames) {
  eng::Renderer& r = *world.display->renderer();
  r.setPassTiming(true);
  for (int i = 0; i < kWarmupFrames; ++i) world.frame();
  PassTimes sum{};
  for (int i = 0; i < frames; ++i) {
    world.frame();
    for (size_t k = 0; k < sum.size(); ++k) sum[k] += r.stats().passMilliseconds[k];
  }
  r.setPassTiming(false);
  for (double& v : sum) v /= frames;
  return sum;
}

void printPasses(const char* name, const PassTimes& t) {
  double total = 0;
  std::printf("%-22s", name);
  for (double v : t) std::printf(" %9.2f", v), total += v;
  std::printf(" %9.2f\n", total);
}

/// Starts every level headless and returns the one with the busiest start view that is still
/// in play after `framesInPlay` frames (a chasing guard or a quick arrival would change the view).
int busiestLevel(const std::string& probeUrl, int framesInPlay) {
  std::printf("%-6s %10s %7s %6s %6s  %s\n", "level", "characters", "meshes", "signs", "score", "in play to the end");
  int best = -1, bestScore = -1;
  for (int level = 0; level < kLevelCount; ++level) {
    bench::GameWorld world(probeUrl);
    std::string error;
    if (!world.startLevel(level, error)) {
      std::printf("%-6d %s\n", level, error.c_str());
      continue;
    }
    const bench::ViewCount view = bench::countInView(world.engine);
    for (int i = 0; i < framesInPlay; ++i) world.frame();
    const bool stays = world.engine.findObjectByPath("MainUI") != nullptr;
    std::printf("%-6d %10d %7d %6d %6d  %s\n", level, view.characters, view.meshes, view.signs, view.score(),
                stays ? "yes" : "no");
    if (stays && view.score() > bestScore) best = level, bestScore = view.score();
  }
  return best;
}

/// Fixed places on the campus to look at, for before/after pictures of the renderer.
struct View {
  const char* name;
  eng::Vec3 at;
  float pitch, yaw;
};
constexpr View kViews[] = {
    {"plaza", {4, 2.6f, -54}, 10, -20},
    {"corridor", {-33.5f, 1.7f, -28.5f}, 6, 2},
    {"classroom", {-37.2f, 1.8f, -21.2f}, 12, -125},
    {"carpark", {12, 5, -53}, 20, 75},
    {"sportsground", {-4.5f, 3.2f, -13}, 10, 40},
};

/// Shows each view through a camera above the game's own, measures `frames` frames of it
/// at quality 0 and 2 and writes PREFIX-VIEW-qN.png.
int shootViews(bench::GameWorld& world, const std::string& prefix, int frames) {
  std::string error;
  eng::Object& o = world.engine.createObject("BenchViewCamera");
  eng::Camera& cam = o.addComponent<eng::Camera>();
  cam.depth = 100;
  std::vector<std::pair<std::string, Result>> rows;
  for (const View& v : kViews) {
    o.setPosition(v.at);
    o.setRotation(eng::Quat::euler(v.pitch, v.yaw, 0));
    for (int quality : {0, 2}) {
      world.engine.app().setQualityLevel(quality);
      rows.emplace_back(std::string(v.name) + ", quality " + std::to_string(quality), measure(world, frames));
      const std::string path = prefix + "-" + v.name + "-q" + std::to_string(quality) + ".png";
      if (!world.display->screenshot(path, error)) {
        std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
        return 1;
      }
      const eng::RenderStats& st = world.display->renderer()->stats();
      std::printf("%s  (%zu of %zu static chunks drawn; %zu static vertices, built in %.1f ms, occlusion %.1f ms of it "
                  "from %s)\n",
                  path.c_str(), st.staticChunksDrawn, st.staticChunks, st.staticVertices, st.staticBuildMilliseconds,
                  st.occlusionMilliseconds,
                  st.occlusionSource == 0   ? "a bake"
                  : st.occlusionSource == 1 ? "memory"
                                            : "the cache file");
    }
  }
  std::printf("\n");
  printHeader();
  for (const auto& [name, r] : rows) printRow(name, r, Result{});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600, level = -1;
  std::string screenshot, views;
  bool passes = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--level") && i + 1 < argc) level = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--views") && i + 1 < argc) views = argv[++i];
    else if (!std::strcmp(argv[i], "--passes")) passes = true;
    else if (std::atoi(argv[i]) > 0) frames = std::atoi(argv[i]);
    else {
      std::fprintf(stderr, "usage: bench_game_render [frames] [--level N] [--screenshot PREFIX] [--views PREFIX] [--passes]\n");
      return 2;
    }
  }
  bench::LoopbackProbe probe;
  // Both qualities run on the level, each after its warm-up.
  const int framesInPlay = 2 * (frames + kWarmupFrames);
  if (!views.empty()) {
    bench::GameWorld world(probe.url());
    // A data folder of its own, so a second run loads the occlusion from its cache file.
    world.engine.app().setDataDir(views + "-data");
    std::string error;
    if (!world.openDisplay(error) || !world.startLevel(std::max(level, 0), error)) {
      std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
      return 1;
    }
    return shootViews(world, views, frames);
  }
  if (level < 0) {
    std::printf("level starts, headless (the busiest view that stays in play is measured):\n");
    level = busiestLevel(probe.url(), framesInPlay);
    if (level < 0) {
      std::fprintf(stderr, "bench_game_render: no level came into play\n");
      return 1;
    }
    std::printf("\n");
  }

  bench::GameWorld world(probe.url());
  std::string error;
  if (!world.openDisplay(error)) {
    std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
    return 1;
  }
  std::printf("renderer: %s, %dx%d, %d frames per run, level %d (0-based) start\n\n",
              world.display->description().c_str(), world.display->width(), world.display->height(), frames,
              level);

  Result base[3];
  for (int quality : {0, 2}) {
    world.engine.app().setQualityLevel(quality);
    world.loadEmpty();
    base[quality] = measure(world, frames);
  }
  if (!world.startLevel(level, error)) {
    std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
    return 1;
  }
  Result campus[3];
  for (int quality : {0, 2}) {
    world.engine.app().setQualityLevel(quality);
    campus[quality] = measure(world, frames);
    if (!screenshot.empty()) {
      const std::string path = screenshot + "-q" + std::to_string(quality) + ".png";
      if (!world.display->screenshot(path, error)) std::fprintf(stderr, "bench_game_render: %s\n", error.c_str());
    }
  }
  if (!world.engine.findObjectByPath("MainUI"))
    std::fprintf(stderr, "bench_game_render: warning: the level left play during the measurement\n");

  printHeader();
  printRow("camera only, quality 0", base[0], base[0]);
  printRow("camera only, quality 2", base[2], base[2]);
  printRow("campus, quality 0", campus[0], base[0]);
  printRow("campus, quality 2", campus[2], base[2]);
  if (!passes) return 0;

  PassTimes campusPasses[3], basePasses[3];
  for (int quality : {0, 2}) {
    world.engine.app().setQualityLevel(quality);
    campusPasses[quality] = measurePasses(world, frames);
  }
  for (int quality : {0, 2}) {
    world.engine.app().setQualityLevel(quality);
    world.loadEmpty();
    basePasses[quality] = measurePasses(world, frames);
  }
  std::printf("\nmilliseconds per pass, the GPU waited for after each (runs of their own)\n%-22s", "run");
  for (size_t k = 0; k < campusPasses[0].size(); ++k) std::printf(" %9.9s", eng::Renderer::passName(k));
  std::printf(" %9s\n", "sum");
  printPasses("camera only, quality 0", basePasses[0]);
  printPasses("camera only, quality 2", basePasses[2]);
  printPasses("campus, quality 0", campusPasses[0]);
  printPasses("campus, quality 2", campusPasses[2]);
  return 0;
}
