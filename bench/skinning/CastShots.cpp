// Screenshots of the cast at work in the game's own levels, off-screen at 1280 x 720:
// each cut-scene some way into its action, walkers, guards and the campus life in play,
// and the car turning with its front wheels steered, seen from a camera of our own.
//
//   bench_cast_shots OUTDIR [level ...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/game_render/GameWorld.h"
#include "bench/game_render/LoopbackProbe.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Visual.h"

namespace {

eng::Object* activeNamed(eng::Engine& e, const std::string& name) { return e.findObjectByPath(name); }

bool save(bench::GameWorld& w, const std::string& path) {
  std::string error;
  if (!w.display->screenshot(path, error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

void frames(bench::GameWorld& w, int n) {
  for (int i = 0; i < n; ++i) w.frame();
}

/// Puts the player on the level's destination and shoots its cut-scene at two moments.
void cutScene(bench::GameWorld& w, int level, const std::string& dir) {
  std::string error;
  if (!w.startLevel(level, error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return;
  }
  const std::string prefix = dir + "/level" + std::to_string(level + 1);
  save(w, prefix + "-play.png");
  eng::Object* goal = activeNamed(w.engine, "Destination");
  eng::Object* player = nullptr;
  for (eng::Humanoid* h : w.engine.findObjectsOfType<eng::Humanoid>())
    if (h->object().compareTag("Player")) player = &h->object();
  if (!goal || !player) {
    std::fprintf(stderr, "bench_cast_shots: level %d: no destination or player in play\n", level);
    return;
  }
  player->setPosition(goal->position());
  frames(w, 60);  // the first shot, a second in
  save(w, prefix + "-cut-a.png");
  frames(w, 84);  // the second shot
  save(w, prefix + "-cut-b.png");
}

void car(bench::GameWorld& w, int level, const std::string& dir) {
  std::string error;
  if (!w.startLevel(level, error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return;
  }
  eng::Object* point = activeNamed(w.engine, "CarPoint");
  eng::Object* carObj = activeNamed(w.engine, "Car");
  eng::Object* player = nullptr;
  for (eng::Humanoid* h : w.engine.findObjectsOfType<eng::Humanoid>())
    if (h->object().compareTag("Player")) player = &h->object();
  if (!point || !carObj || !player) {
    std::fprintf(stderr, "bench_cast_shots: level %d has no car in play\n", level);
    return;
  }
  player->setPosition(point->position());
  frames(w, 30);
  w.engine.input().setAxis("Vertical", eng::InputSource::Script, 0.6f);
  w.engine.input().setAxis("Horizontal", eng::InputSource::Script, 1);
  frames(w, 50);
  const std::string prefix = dir + "/car-level" + std::to_string(level + 1);
  save(w, prefix + "-drive.png");
  // A camera of our own ahead and to the side of the turning car.
  eng::Object& cam = w.engine.createObject("ShotCamera");
  cam.addComponent<eng::Camera>().depth = 10;
  auto place = [&] {
    const eng::Vec3 at = carObj->position();
    cam.setPosition(at + carObj->forward() * 4.2f - carObj->right() * 2.8f + eng::Vec3(0, 1.6f, 0));
    cam.lookAt(at + eng::Vec3(0, 0.6f, 0) + carObj->forward() * 0.8f);
  };
  place();
  w.frame();
  place();
  w.frame();
  save(w, prefix + "-turning.png");
}

/// A view of our own over part of the campus while a level plays.
void overview(bench::GameWorld& w, int level, eng::Vec3 from, eng::Vec3 to, int seconds, const std::string& path) {
  std::string error;
  if (!w.startLevel(level, error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return;
  }
  eng::Object& cam = w.engine.createObject("ShotCamera");
  cam.setPosition(from);
  cam.lookAt(to);
  cam.addComponent<eng::Camera>().depth = 10;
  frames(w, seconds * 60);
  save(w, path);
}

/// The last level's guard a few seconds into the chase, from beside him.
void chase(bench::GameWorld& w, const std::string& path) {
  std::string error;
  if (!w.startLevel(19, error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return;
  }
  eng::Object* guard = activeNamed(w.engine, "ChasingGuard");
  if (!guard) return;
  eng::Object& cam = w.engine.createObject("ShotCamera");
  cam.addComponent<eng::Camera>().depth = 10;
  for (int i = 0; i < 150; ++i) {
    cam.setPosition(guard->position() + guard->right() * 3 + guard->forward() * 1.5f + eng::Vec3(0, 1.5f, 0));
    cam.lookAt(guard->position() + eng::Vec3(0, 1, 0));
    w.frame();
  }
  save(w, path);
}

/// Level 1's player walking up to the admission desk, where the clerk holds out the form.
void admission(bench::GameWorld& w, const std::string& path) {
  std::string error;
  if (!w.startLevel(0, error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return;
  }
  eng::Object* player = nullptr;
  for (eng::Humanoid* h : w.engine.findObjectsOfType<eng::Humanoid>())
    if (h->object().compareTag("Player")) player = &h->object();
  if (!player) return;
  player->setPosition({-2.2f, 0, -34.6f});
  eng::Object& cam = w.engine.createObject("ShotCamera");
  cam.setPosition({2.8f, 1.9f, -33.4f});
  cam.lookAt({-2, 1.1f, -33.2f});
  cam.addComponent<eng::Camera>().depth = 10;
  frames(w, 45);
  save(w, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cast_shots OUTDIR [level ...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<int> levels;
  for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]) - 1);
  if (levels.empty()) levels = {2, 3, 4, 10, 13, 16, 17, 18};
  bench::LoopbackProbe probe;
  bench::GameWorld world(probe.url());
  std::string error;
  if (!world.openDisplay(error)) {
    std::fprintf(stderr, "bench_cast_shots: %s\n", error.c_str());
    return 1;
  }
  world.engine.app().setQualityLevel(2);
  for (int level : levels) cutScene(world, level, dir);
  car(world, 3, dir);
  overview(world, 7, {-2, 6, -16}, {10, 0, 2}, 6, dir + "/life-football.png");
  overview(world, 0, {-3, 2.2f, -49}, {-7.5f, 0.9f, -45.5f}, 4, dir + "/life-chat.png");
  chase(world, dir + "/chase-guard.png");
  admission(world, dir + "/admission-desk.png");
  return 0;
}
