/*
 * Holds an object at its starting offset from a target, swinging round with the target's yaw and
 * facing it.
 */
#include "game/level/FollowCamera.h"

#include "engine/core/Engine.h"

void FollowCamera::start() {
  // Points from this object to the target, which is why lateUpdate subtracts it.
  if (eng::Object* t = target.get()) offset = t->position() - object().position();
}

void FollowCamera::lateUpdate() {
  eng::Object* t = target.get();
  if (!t) return;
  const float dt = engine().time().deltaTime;
  const float yaw = eng::lerpAngle(object().eulerAngles().y, t->eulerAngles().y, dt * damping);
  object().setPosition(t->position() - eng::Quat::euler(0, yaw, 0) * offset);
  object().lookAt(t->position());
}
