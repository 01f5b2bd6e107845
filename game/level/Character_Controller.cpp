#include "game/level/Character_Controller.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"

namespace {
// Share of the remaining turn taken each physics step: about 20 steps to face the new heading.
constexpr float kTurnFraction = 0.2f;
}  // namespace

void Character_Controller::awake() {
  animator_ = object().getComponent<eng::Animator>();
  controller_ = object().getComponent<eng::CharacterController>();
  filter2 = eng::Vec3::zero();
}

void Character_Controller::fixedUpdate() {
  const float dt = engine().time().deltaTime;
  // A sideways push also walks the character forward while it turns.
  const float m = std::fabs(inputMove) + std::fabs(inputRotate);
  vec = object().forward() * (m * dt * (smoothMove / 100.0f));
  if (eng::CharacterController* mover = controller_.get()) {
    if (simM) mover->simpleMove(vec);
    if (M) mover->move(vec);
  }
  if (eng::Animator* anim = animator_.get()) anim->setFloat("Speed", eng::clamp(std::fabs(m), 0, 1));

  // The plain sum, not the magnitude: opposite inputs of equal size leave the facing alone.
  if (inputMove + inputRotate == 0) {
    simM = false;
    return;
  }
  simM = true;
  float heading = 0;
  if (eng::Camera* cam = eng::Camera::main()) heading = cam->object().localEulerAngles().y;
  float sign = 1;
  if (inputMove < 0) {
    heading += 180;
    sign = -1;
  }
  if (inputRotate != 0) heading += 90 * inputRotate * sign;
  object().setRotation(eng::slerp(object().rotation(), eng::Quat::euler(0, heading, 0), kTurnFraction));
}
