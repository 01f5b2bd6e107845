/*
 * Casts a ray from the parent along the camera's backward axis and eases the camera towards the
 * hit, or to the full distance without one.
 */
#include "game/level/wallDetcZ.h"

#include "engine/core/Engine.h"

void wallDetcZ::start() { target = object().parent(); }

void wallDetcZ::lateUpdate() {
  eng::Object* t = target.get();
  if (!t) return;
  const eng::Vec3 dir = object().rotation() * eng::Vec3::back();
  const eng::Vec3 origin = t->position();
  float d = distance;
  eng::RaycastHit hit;
  eng::PhysicsSystem* physics = lineOfSightMask ? eng::PhysicsSystem::active() : nullptr;
  if (physics && physics->raycast(origin, dir, hit, distance, lineOfSightMask)) d = hit.distance;
  const float dt = engine().time().deltaTime;
  // At smooth 10 a 0.02 s frame covers a fifth of the way, and frames of 0.1 s or longer land on
  // the goal.
  object().setPosition(eng::lerp(object().position(), origin + dir * d, eng::clamp01(smooth * dt)));
}
