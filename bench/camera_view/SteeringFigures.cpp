#include "bench/camera_view/SteeringFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/levels/LevelScene.h"
#include "engine/core/Visual.h"
#include "engine/ui/Widgets.h"

namespace bench {

namespace {

constexpr float kTapMostDegrees = 10;
constexpr float kStraightMostDegrees = 5;
// How long after a tap the view is watched for turning, seconds: the old rule's turn had run its
// course well before.
constexpr double kWatchSeconds = 3;
// The south end of the sports pitch, metres.
constexpr eng::Vec3 kOpenGround{10, 0, -8};

float viewYaw() {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return 0;
  const eng::Vec3 f = cam->object().forward();
  return std::atan2(f.x, f.z) * eng::kRadToDeg;
}

void stick(eng::Engine& e, float h, float v) {
  e.input().setAxis("Horizontal", eng::InputSource::Script, h);
  e.input().setAxis("Vertical", eng::InputSource::Script, v);
}

// Runs `seconds` with the stick as it is, returning the widest the view turned from `from`.
float widestTurn(eng::Engine& e, double seconds, float from) {
  float widest = 0;
  const double end = e.time().time + seconds;
  while (e.time().time < end) {
    e.tick();
    widest = std::max(widest, std::fabs(eng::deltaAngle(from, viewYaw())));
  }
  return widest;
}

// The level started by hand, the character standing where it begins, nothing held.
bool startByHand(eng::Engine& e, int level, const game::campus::CampusData& campus) {
  loadLevelScene(e, level, campus);
  e.runFor(12);  // the objective types itself out
  eng::Object* ok = e.findObjectByPath("ObjectiveOkBtn");
  if (!ok || !ok->getComponent<eng::UiButton>()->click()) return false;
  e.runFor(1);
  return SwitchState::instance && SwitchState::instance->pCharacter;
}

struct Row {
  float tapStanding = -1, tapRunning = -1, straightDrift = -1, pathTurn = -1, lineOffView = -1;
};

Row measureLevel(int level, const game::campus::CampusData& campus, float tapSeconds, bool straight) {
  Row row;
  {
    eng::Engine e;
    if (!startByHand(e, level, campus)) return row;
    const float from = viewYaw();
    stick(e, 1, 0);
    e.runFor(tapSeconds);
    stick(e, 0, 0);
    row.tapStanding = std::max(std::fabs(eng::deltaAngle(from, viewYaw())), widestTurn(e, kWatchSeconds, from));
  }
  {
    eng::Engine e;
    if (!startByHand(e, level, campus)) return row;
    stick(e, 0, 1);
    e.runFor(1);
    const float from = viewYaw();
    stick(e, 1, 1);
    e.runFor(tapSeconds);
    stick(e, 0, 1);
    row.tapRunning = std::max(std::fabs(eng::deltaAngle(from, viewYaw())), widestTurn(e, kWatchSeconds, from));
  }
  if (straight) {
    eng::Engine e;
    if (!startByHand(e, level, campus)) return row;
    eng::Object* player = SwitchState::instance->pCharacter.get();
    // On the sports pitch, facing its length: twenty metres of open ground for the line.
    player->setPosition(kOpenGround);
    player->setRotation(eng::Quat::identity());
    e.runFor(0.5);
    const float off = 20 * eng::kDegToRad;
    stick(e, std::sin(off), std::cos(off));
    e.runFor(1);  // the character has turned onto its line
    const float from = viewYaw();
    const eng::Vec3 a = player->position();
    e.runFor(1);
    const eng::Vec3 b = player->position();
    row.straightDrift = widestTurn(e, 3, from);
    const eng::Vec3 c = player->position();
    e.runFor(1);
    const eng::Vec3 d = player->position();
    row.straightDrift = std::max(row.straightDrift, std::fabs(eng::deltaAngle(from, viewYaw())));
    // The way walked in the first second of the line against the way walked in its last.
    const float first = std::atan2(b.x - a.x, b.z - a.z) * eng::kRadToDeg;
    const float last = std::atan2(d.x - c.x, d.z - c.z) * eng::kRadToDeg;
    row.pathTurn = std::fabs(eng::deltaAngle(first, last));
    row.lineOffView = eng::deltaAngle(viewYaw(), last);
  }
  return row;
}

}  // namespace

bool printSteeringFigures(const game::campus::CampusData& campus) {
  std::printf("view turned by the stick (degrees; targets: a 0.1 s tap at most %.0f, a stick held 20 deg off "
              "straight drifts under %.0f over 5 s)\n",
              kTapMostDegrees, kStraightMostDegrees);
  std::printf("%-6s %6s %12s %12s %14s %10s %12s\n", "level", "tap s", "tap-standing", "tap-running",
              "20deg-drift-5s", "path-turn", "line-vs-view");
  bool met = true;
  for (int level : {0, 3, 10}) {
    for (float tap : {0.1f, 0.3f, 0.6f}) {
      const Row r = measureLevel(level, campus, tap, tap == 0.1f);
      std::printf("%-6d %6.1f %12.1f %12.1f", level + 1, tap, r.tapStanding, r.tapRunning);
      if (tap == 0.1f) {
        std::printf(" %14.1f %10.1f %12.1f\n", r.straightDrift, r.pathTurn, r.lineOffView);
        met = met && r.tapStanding >= 0 && r.tapStanding <= kTapMostDegrees && r.tapRunning >= 0 &&
              r.tapRunning <= kTapMostDegrees && r.straightDrift >= 0 && r.straightDrift < kStraightMostDegrees;
      } else {
        std::printf("\n");
      }
    }
  }
  return met;
}

}  // namespace bench
