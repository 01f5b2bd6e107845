#include "game/level/CameraBoom.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/level/CameraSight.h"

namespace game {

float CameraBoom::clearLength(eng::Vec3 from, eng::Vec3 wanted) const {
  const eng::Vec3 arm = wanted - from;
  const float reach = arm.length();
  if (reach < 1e-4f) return 0;
  const eng::Vec3 dir = arm / reach;
  float clear = reach;
  eng::RaycastHit hit;
  eng::PhysicsSystem* physics = blockers ? eng::PhysicsSystem::active() : nullptr;
  if (physics && physics->sphereCast(from, probeRadius, dir, hit, reach, blockers))
    clear = std::min(reach, hit.distance);
  if (eng::Engine* engine = viewBlockers ? eng::Engine::active() : nullptr)
    for (ViewBlocker* b : engine->enabledOf<ViewBlocker>()) {
      // Leaves are drawn from outside only, so a camera inside a crown sees out of it. With the
      // watched point clear of the crown, the camera comes in front of it; with the point in it
      // or against it, the camera may go into the leaves but not out the far side.
      const UprightCapsule crown = b->capsule();
      UprightCapsule padded = crown;
      padded.radius += probeRadius;
      const float t = capsuleEntry(from, wanted, padded);
      if (t > 0) {
        clear = std::min(clear, t * reach);
      } else if (t == 0) {
        const float out = capsuleEntry(wanted, from, crown);
        if (out > 0) clear = std::min(clear, std::max(0.0f, (1 - out) * reach - probeRadius));
      }
    }
  return clear;
}

eng::Vec3 CameraBoom::place(eng::Vec3 from, eng::Vec3 wanted, float dt, bool snap) {
  const eng::Vec3 arm = wanted - from;
  const float reach = arm.length();
  if (reach < 1e-4f) {
    length_ = 0;
    return wanted;
  }
  const eng::Vec3 dir = arm / reach;
  const float clear = clearLength(from, wanted);
  // In at once, so no frame shows a wall; out gently, so the view does not jump back.
  if (snap || clear < length_) length_ = clear;
  else length_ = std::min(clear, length_ + easeOutSpeed * dt);
  return from + dir * length_;
}

}  // namespace game
