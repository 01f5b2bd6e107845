// How well the player's camera shows the player while the autopilot plays every campus level:
// the share of frames in which static scenery (walls, buildings, posts) stands between the camera
// and what it follows (the character's head on foot, the car's roof in the car), and the frames
// in which the camera itself is inside scenery. Targets: under 1 % blocked, no frame inside.
// Before those, the steering rows (SteeringFigures.h): how far the view turns when the player did
// not ask it to. Not timed: the figures count frames and degrees of play on the virtual clock.
//
// Between them, the hidden rows (HiddenFigures.h): the longest the player stays fully hidden while
// turning beside walls, trees and parked cars.
//
//   bench_camera_view [steering|hidden|levels]    (all three when no part is named)
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/camera_view/HiddenFigures.h"
#include "bench/camera_view/SteeringFigures.h"
#include "bench/levels/LevelScene.h"
#include "engine/core/Visual.h"
#include "engine/ui/Widgets.h"
#include "game/bot/Autopilot.h"
#include "game/level/CarDriveControl.h"
#include "game/level/LevelAuthoring.h"

namespace {

constexpr int kLevels = 20;
constexpr double kGiveUpSeconds = 60;
constexpr double kTargetBlockedShare = 0.01;
// Height of the point the camera must see above the character's feet and the car's base, metres.
constexpr float kHead = 1.6f;
// A camera closer than this to scenery counts as inside it: its near plane would cut through.
constexpr float kNearRadius = 0.1f;

struct Figures {
  int frames = 0, blocked = 0, inside = 0;
  bool completed = false;
};

Figures playLevel(int level, const game::campus::CampusData& campus) {
  eng::Engine engine;
  bench::loadLevelScene(engine, level, campus);
  Figures f;
  engine.runFor(12);  // the objective types itself out
  eng::Object* ok = engine.findObjectByPath("ObjectiveOkBtn");
  std::string error;
  if (!ok || !ok->getComponent<eng::UiButton>()->click() || !game::bot::setAutopilot(engine, true, error)) return f;
  eng::PhysicsSystem* physics = engine.system<eng::PhysicsSystem>();
  const eng::LayerMask scenery = eng::LayerMask(1) << game::kWallLayer;
  const double start = engine.time().time;
  while (!bench::isActive(engine, "LevelCompleteScreen") && !bench::isActive(engine, "LevelFailScreen") &&
         engine.time().time - start < kGiveUpSeconds) {
    engine.tick();
    // The view the player has now: the on-foot camera, or the car's while riding. Cut-scenes
    // bring cameras of their own and are not counted.
    eng::Object* cam = nullptr;
    eng::Object* watched = nullptr;
    CarDriveControl* car = VELevelParameters::instance ? VELevelParameters::instance->object()
                                                             .getComponentInChildren<CarDriveControl>()
                                                       : nullptr;
    if (car && car->riding() && car->carCamera && car->carCamera->activeInHierarchy()) {
      cam = car->carCamera.get();
      watched = &car->object();
    } else if (eng::Camera* main = eng::Camera::main(); main && SwitchState::instance) {
      cam = &main->object();
      watched = SwitchState::instance->pCharacter.get();
    }
    if (!cam || !watched || !watched->activeInHierarchy()) continue;
    ++f.frames;
    const eng::Vec3 from = cam->position(), to = watched->position() + eng::Vec3(0, kHead, 0);
    eng::RaycastHit hit;
    const float length = eng::distance(from, to);
    if (physics->raycast(from, to - from, hit, length, scenery) && hit.distance < length - 1e-3f) ++f.blocked;
    if (physics->checkSphere(from, kNearRadius, scenery)) ++f.inside;
  }
  f.completed = bench::isActive(engine, "LevelCompleteScreen");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  std::vector<std::string> warnings;
  std::string error;
  auto campus = game::campus::loadCampusData(game::campus::defaultCampusPath(), warnings, error);
  if (!campus) {
    std::fprintf(stderr, "bench_camera_view: %s\n", error.c_str());
    return 2;
  }
  bool steered = true;
  if (part.empty() || part == "steering") steered = bench::printSteeringFigures(*campus);
  if (part == "steering") return steered ? 0 : 1;
  bool seen = true;
  if (part.empty() || part == "hidden") seen = bench::printHiddenFigures(*campus);
  if (part == "hidden") return seen ? 0 : 1;
  std::printf("%-6s %8s %8s %9s %8s\n", "level", "frames", "blocked", "share", "inside");
  Figures all;
  bool allDone = true;
  for (int level = 0; level < kLevels; ++level) {
    const Figures f = playLevel(level, *campus);
    all.frames += f.frames;
    all.blocked += f.blocked;
    all.inside += f.inside;
    allDone = allDone && f.completed;
    std::printf("%-6d %8d %8d %8.2f%% %8d  %s\n", level, f.frames, f.blocked,
                f.frames ? 100.0 * f.blocked / f.frames : 0.0, f.inside, f.completed ? "" : "NOT COMPLETED");
  }
  const double share = all.frames ? double(all.blocked) / all.frames : 0;
  std::printf("%-6s %8d %8d %8.2f%% %8d\n", "all", all.frames, all.blocked, 100 * share, all.inside);
  const bool met = share < kTargetBlockedShare && all.inside == 0 && allDone && steered && seen;
  std::printf("%s\n", met ? "targets met: under 1 % blocked, no frame inside scenery" : "some target missed");
  return met ? 0 : 1;
}
