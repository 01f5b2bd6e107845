/*
 * Copies the target's yaw once at the start and then follows by position alone, so later turns of
 * the target do not swing the rig.
 */
#include "game/level/smoothFollowPosition.h"

#include "engine/core/Engine.h"

void smoothFollowPosition::start() {
  eng::Object* t = target.get();
  if (!t) return;
  object().setLocalRotation(eng::Quat::euler(0, t->localEulerAngles().y, 0));
}

void smoothFollowPosition::lateUpdate() {
  eng::Object* t = target.get();
  if (!t) return;
  const eng::Vec3 goal = t->position();
  const float wantedHeight = goal.y + height;
  const float dt = engine().time().deltaTime;
  // The clamp keeps a long frame from overshooting; damping 2 with a 0.1 s frame closes a fifth of
  // the gap.
  const float newHeight = eng::lerp(object().position().y, wantedHeight, eng::clamp01(heightDamping * dt));
  eng::Vec3 p = goal - eng::Vec3::forward() * distance;
  p.y = newHeight;
  object().setPosition(p);
}
