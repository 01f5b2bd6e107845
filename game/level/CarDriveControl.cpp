#include "game/level/CarDriveControl.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/level/SwitchState.h"

bool CarDriveControl::riding() const {
  SwitchState* s = SwitchState::instance.get();
  eng::Object* onFoot = s ? s->pCharacter.get() : nullptr;
  return onFoot && !onFoot->activeInHierarchy();
}

void CarDriveControl::awake() { mover = object().getComponent<eng::CharacterController>(); }

void CarDriveControl::fixedUpdate() {
  const bool driving = riding();
  if (eng::Object* cam = carCamera.get(); cam && cam->activeSelf() != driving) cam->setActive(driving);
  eng::CharacterController* m = mover.get();
  if (!driving || !m) return;
  const float dt = engine().time().deltaTime;
  const float throttle = engine().input().getAxis("Vertical");
  const float steer = engine().input().getAxis("Horizontal");
  // Steering follows the direction of travel, as a car's does when reversing.
  const float turn = steer * turnRate * dt * (throttle < 0 ? -1.0f : 1.0f);
  if (throttle != 0) object().setRotation(eng::Quat::euler(0, turn, 0) * object().rotation());
  m->simpleMove(object().forward() * (throttle * topSpeed));
}
