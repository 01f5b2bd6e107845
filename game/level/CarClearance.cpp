#include "game/level/CarClearance.h"

#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/level/CarDriveControl.h"

void CarClearance::lateUpdate() {
  const eng::BoxCollider* body = object().getComponent<eng::BoxCollider>();
  const float dt = engine().time().deltaTime;
  if (!body || dt <= 0) return;
  const CarDriveControl* drive = object().getComponent<CarDriveControl>();
  const float speed = drive ? drive->speed() : 0;
  const eng::Quat heading = eng::Quat::euler(0, object().eulerAngles().y, 0);
  const eng::Quat toLocal = heading.conjugate();
  const eng::Vec3 centre = object().position() + heading * body->center;
  const float halfWidth = body->size.x / 2, halfLength = body->size.z / 2;
  // The lane the car sweeps over the next moments, ahead of it in the way it rolls.
  const bool moving = std::fabs(speed) > movingFrom;
  const float reach = halfLength + std::fabs(speed) * warningSeconds;
  const float ahead = speed >= 0 ? 1.0f : -1.0f;

  // Moving an agent re-enters it in the crowd, which must not happen while walking the list.
  std::vector<std::pair<eng::NavMeshAgent*, eng::Vec3>> moves;
  for (eng::NavMeshAgent* agent : engine().enabledOf<eng::NavMeshAgent>()) {
    const eng::Vec3 at = agent->object().position();
    eng::Vec3 local = toLocal * (at - centre);
    const float w = halfWidth + agent->radius + margin, l = halfLength + agent->radius + margin;
    const float side = local.x >= 0 ? 1.0f : -1.0f;
    if (std::fabs(local.x) < w && std::fabs(local.z) < l) {
      // Inside the body: out by the nearest side, or off the nose or tail when that is nearer.
      const float outSide = w - std::fabs(local.x), outEnd = l - std::fabs(local.z);
      if (outSide <= outEnd) local.x = side * w;
      else local.z = (local.z >= 0 ? 1.0f : -1.0f) * l;
    } else if (moving && std::fabs(local.x) < w + agent->radius && local.z * ahead > 0 &&
               local.z * ahead < reach + agent->radius) {
      // In the way: a step aside now, more the closer the car is.
      local.x += side * sidestepSpeed * dt;
    } else {
      continue;
    }
    eng::Vec3 to = centre + heading * local;
    to.y = at.y;
    moves.emplace_back(agent, to);
  }
  for (auto& [agent, to] : moves) agent->warp(to);
}
