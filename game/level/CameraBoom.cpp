#include "game/level/CameraBoom.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/level/CameraSight.h"

namespace game {

eng::Vec3 CameraBoom::place(eng::Vec3 from, eng::Vec3 wanted, float dt, bool snap) {
  const eng::Vec3 arm = wanted - from;
  const float reach = arm.length();
  if (reach < 1e-4f) {
    length_ = 0;
    return wanted;
  }
  const eng::Vec3 dir = arm / reach;
  float clear = reach;
  eng::RaycastHit hit;
  eng::PhysicsSystem* physics = blockers ? eng::PhysicsSystem::active() : nullptr;
  if (physics && physics->sphereCast(from, probeRadius, dir, hit, reach, blockers))
    clear = std::min(reach, hit.distance);
  if (eng::Engine* engine = viewBlockers ? eng::Engine::active() : nullptr)
    for (ViewBlocker* b : engine->enabledOf<ViewBlocker>()) {
      UprightCapsule c = b->capsule();
      c.radius += probeRadius;
      // Leaves are drawn from outside only: a camera inside the crown the watched point is in
      // sees it, one outside does not, so then the camera stays in the crown.
      const float t = capsuleEntry(from, wanted, c);
      if (t > 0) clear = std::min(clear, t * reach);
      else if (t == 0) clear = std::min(clear, (1 - std::max(0.0f, capsuleEntry(wanted, from, c))) * reach);
    }
  // In at once, so no frame shows a wall; out gently, so the view does not jump back.
  if (snap || clear < length_) length_ = clear;
  else length_ = std::min(clear, length_ + easeOutSpeed * dt);
  return from + dir * length_;
}

}  // namespace game
