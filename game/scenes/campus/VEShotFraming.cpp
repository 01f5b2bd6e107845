/*
 * Casts from the subject to the authored position each late update, so the camera regains its full
 * distance once the way is clear.
 */
#include "game/scenes/campus/VEShotFraming.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/level/LevelAuthoring.h"

void VEShotFraming::awake() { authored_ = object().position(); }

void VEShotFraming::lateUpdate() {
  const eng::Vec3 away = authored_ - subject;
  const float reach = away.length();
  if (reach < 1e-3f) return;
  const eng::Vec3 dir = away / reach;
  float d = reach;
  eng::RaycastHit hit;
  // A wall at 3 m with margin 0.35 gives 2.65 m.
  if (eng::PhysicsSystem* physics = eng::PhysicsSystem::active();
      physics && physics->raycast(subject, dir, hit, reach, eng::LayerMask(1) << game::kWallLayer))
    d = std::max(0.5f, hit.distance - margin);
  object().setPosition(subject + dir * d);
  object().lookAt(subject);
}
