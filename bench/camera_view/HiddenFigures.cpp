#include "bench/camera_view/HiddenFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/levels/LevelScene.h"
#include "engine/core/Visual.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/level/CameraSight.h"
#include "game/level/ChasePlayer.h"

namespace bench {

namespace {

constexpr double kLongestHiddenSeconds = 0.2;
// Heights on the character that the camera must see one of, metres above the feet.
constexpr float kSightHeights[] = {0.35f, 0.9f, 1.35f, 1.7f};
// Nearer the head than this, metres, the camera is inside the character.
constexpr float kInsideHead = 0.45f;
// A person faded below this no longer hides what is behind them.
constexpr float kSeeThrough = 0.5f;

// SM_HIDDEN_WHY=1 names what hid the head in each frame the player was fully hidden.
bool explaining = false;
void why(const char* what, const eng::Object& o) {
  if (explaining) std::printf("  hidden by %s %s at %.1f %.1f %.1f\n", what, o.name().c_str(), o.position().x, o.position().y, o.position().z);
}

struct Figures {
  int frames = 0, hidden = 0, spots = 0;
  double longest = 0;
};

// Whether anything solid, a crown or a person still drawn solid stands on the line from `from`
// to `to`, the player's own body apart.
bool sightBlocked(eng::Engine& e, eng::Vec3 from, eng::Vec3 to, const eng::Object* player) {
  eng::PhysicsSystem* physics = e.system<eng::PhysicsSystem>();
  const eng::LayerMask solids = eng::LayerMask(1) << game::kWallLayer | eng::LayerMask(1) << game::kLowSolidLayer;
  eng::RaycastHit hit;
  const float length = eng::distance(from, to);
  if (physics->raycast(from, to - from, hit, length, solids) && hit.distance < length - 1e-3f)
    return why("solid", hit.collider->object()), true;
  // Solids lower than a person on the default layer, as they were before they had a layer of
  // their own: the drivable car and anything the builder left there. The mover of a person or
  // of the player is not one.
  for (eng::Vec3 at = from; physics->raycast(at, to - at, hit, eng::distance(at, to), eng::LayerMask(1));) {
    const eng::Object& o = hit.collider->object();
    if (hit.distance >= eng::distance(at, to) - 1e-3f) break;
    if (&o != player && !o.getComponent<eng::Humanoid>()) return why("default-layer", o), true;
    at = hit.point + (to - from).normalized() * 0.05f;
  }
  for (ViewBlocker* b : e.enabledOf<ViewBlocker>()) {
    // From inside a crown its leaves are seen from behind, which the renderer does not draw.
    const float t = game::capsuleEntry(from, to, b->capsule());
    if (t > 0 && t < 1) return why("crown", b->object()), true;
  }
  for (eng::Humanoid* h : e.enabledOf<eng::Humanoid>()) {
    if (&h->object() == player || h->opacity < kSeeThrough) continue;
    const float t = game::capsuleEntry(from, to, game::personCapsule(*h));
    if (t >= 0 && t < 0.98f) return why("person", h->object()), true;
  }
  return false;
}

bool fullyHidden(eng::Engine& e, const eng::Object& player) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  // A camera in the head sees out of it, not the character.
  if (eng::distance(cam->object().position(), player.position() + eng::Vec3(0, 1.6f, 0)) < kInsideHead) return true;
  for (float y : kSightHeights)
    if (!sightBlocked(e, cam->object().position(), player.position() + eng::Vec3(0, y, 0), &player)) return false;
  return true;
}

// The spots of one level: its start and beside the nearest wall, tree and parked car.
std::vector<eng::Vec3> spotsNear(eng::Engine& e, eng::Vec3 start) {
  std::vector<eng::Vec3> spots{start};
  eng::PhysicsSystem* physics = e.system<eng::PhysicsSystem>();
  const eng::LayerMask walls = eng::LayerMask(1) << game::kWallLayer;
  eng::RaycastHit hit, nearest;
  nearest.distance = 1e9f;
  for (int i = 0; i < 16; ++i) {
    const float a = float(i) * 22.5f * eng::kDegToRad;
    if (physics->raycast(start + eng::Vec3(0, 1, 0), {std::sin(a), 0, std::cos(a)}, hit, 20, walls) &&
        hit.distance > 0.5f && hit.distance < nearest.distance)
      nearest = hit;
  }
  if (nearest.distance < 1e8f) spots.push_back({nearest.point.x + nearest.normal.x * 0.6f, start.y,
                                                nearest.point.z + nearest.normal.z * 0.6f});
  auto besideNearest = [&](auto&& objects, float away) {
    const eng::Object* best = nullptr;
    for (const eng::Object* o : objects)
      if (!best || eng::distance(o->position(), start) < eng::distance(best->position(), start)) best = o;
    if (!best) return;
    eng::Vec3 d = start - best->position();
    d.y = 0;
    d = d.length() > 1e-3f ? d.normalized() : eng::Vec3(1, 0, 0);
    spots.push_back({best->position().x + d.x * away, start.y, best->position().z + d.z * away});
  };
  std::vector<const eng::Object*> trees, cars;
  for (ViewBlocker* b : e.enabledOf<ViewBlocker>()) trees.push_back(&b->object());
  for (const eng::BoxCollider* c : e.findObjectsOfType<eng::BoxCollider>())
    if (c->object().name().rfind("ParkedCar", 0) == 0) cars.push_back(&c->object());
  besideNearest(trees, 0.9f);
  besideNearest(cars, 1.6f);
  return spots;
}

void hold(eng::Engine& e, float h, float v, float look) {
  e.input().setAxis("Horizontal", eng::InputSource::Script, h);
  e.input().setAxis("Vertical", eng::InputSource::Script, v);
  e.input().setAxis("Joystick Move X", eng::InputSource::Script, look);
}

Figures playLevel(int level, const game::campus::CampusData& campus) {
  eng::Engine e;
  loadLevelScene(e, level, campus);
  Figures f;
  e.runFor(12);  // the objective types itself out
  eng::Object* ok = e.findObjectByPath("ObjectiveOkBtn");
  if (!ok || !ok->getComponent<eng::UiButton>()->click()) return f;
  e.runFor(1);
  eng::Object* player = SwitchState::instance ? SwitchState::instance->pCharacter.get() : nullptr;
  if (!player) return f;
  // The turns are the figure, not the level: its goals, the car's door and a chasing guard are
  // put away so that the player stays on foot and in play at every spot.
  for (eng::Collider* c : e.findObjectsOfType<eng::Collider>()) {
    eng::Object& o = c->object();
    if (c->isTrigger && (o.compareTag(GTConstants::kTagDestination) || o.compareTag(GTConstants::kTagCarPoint)))
      o.setActive(false);
  }
  for (ChasePlayer* guard : e.findObjectsOfType<ChasePlayer>()) guard->object().setActive(false);
  const double frame = 1.0 / 60;
  double stretch = 0;
  auto run = [&](float h, float v, float look, double seconds) {
    hold(e, h, v, look);
    const double end = e.time().time + seconds;
    while (e.time().time < end && !levelOver(e)) {
      e.tick();
      if (!player->activeInHierarchy()) continue;  // in a car or a cut-scene: another camera
      ++f.frames;
      if (fullyHidden(e, *player)) {
        ++f.hidden;
        if (std::getenv("SM_HIDDEN_WHY")) {
          explaining = true;
          const eng::Vec3 c = eng::Camera::main()->object().position(), p = player->position();
          std::printf("  frame at player %.1f %.1f camera %.1f %.1f %.1f:", p.x, p.z, c.x, c.y, c.z);
          if (!sightBlocked(e, c, p + eng::Vec3(0, 1.7f, 0), player)) std::printf(" inside the head\n");
          explaining = false;
        }
        stretch += e.time().deltaTime > 0 ? e.time().deltaTime : frame;
        f.longest = std::max(f.longest, stretch);
      } else {
        stretch = 0;
      }
    }
  };
  for (eng::Vec3 spot : spotsNear(e, player->position())) {
    if (levelOver(e)) break;
    ++f.spots;
    player->setPosition(spot);
    stretch = 0;
    run(0, 0, 0, 0.5);
    run(0, 0, 0.5f, 4);  // the view turned right round, standing
    for (auto [h, v] : {std::pair{0.f, 1.f}, {1.f, 0.f}, {0.f, -1.f}, {-1.f, 0.f}, {1.f, 0.9f}}) run(h, v, 0, 0.8);
    run(0, 1, -0.5f, 4);  // running round in a circle, the view turning with the run
    run(0, 0, 0, 0.5);
  }
  hold(e, 0, 0, 0);
  return f;
}

}  // namespace

bool printHiddenFigures(const game::campus::CampusData& campus) {
  std::printf("player fully hidden while turning beside walls, trees and parked cars (target: no stretch over %.1f s)\n",
              kLongestHiddenSeconds);
  std::printf("%-6s %6s %8s %8s %9s %12s\n", "level", "spots", "frames", "hidden", "share", "longest s");
  Figures all;
  for (int level = 0; level < 20; ++level) {
    const Figures f = playLevel(level, campus);
    all.frames += f.frames;
    all.hidden += f.hidden;
    all.spots += f.spots;
    all.longest = std::max(all.longest, f.longest);
    std::printf("%-6d %6d %8d %8d %8.2f%% %12.2f\n", level + 1, f.spots, f.frames, f.hidden,
                f.frames ? 100.0 * f.hidden / f.frames : 0.0, f.longest);
  }
  std::printf("%-6s %6d %8d %8d %8.2f%% %12.2f\n", "all", all.spots, all.frames, all.hidden,
              all.frames ? 100.0 * all.hidden / all.frames : 0.0, all.longest);
  return all.longest <= kLongestHiddenSeconds;
}

}  // namespace bench
