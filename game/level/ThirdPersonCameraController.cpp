/*
 * The look axes are summed into two angles in update, and lateUpdate turns those angles into a
 * camera position around the target.
 */
#include "game/level/ThirdPersonCameraController.h"

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"

void ThirdPersonCameraController::start() {
  camTransform = &object();
  cam = eng::Camera::main();
}

void ThirdPersonCameraController::update() {
  // Added once per frame as they come: no frame time, no sensitivity.
  currentX += engine().input().getAxis("Joystick Move X");
  currentY += engine().input().getAxis("Joystick Move Y");
  currentY = eng::clamp(currentY, Y_ANGLE_MIN, Y_ANGLE_MAX);
}

void ThirdPersonCameraController::lateUpdate() {
  eng::Object* centre = lookAt.get();
  eng::Object* self = camTransform.get();
  if (!centre || !self) return;
  const eng::Vec3 c = centre->position();
  // At yaw 0 the camera sits 5 m from the target towards world -Z, whichever way the target faces.
  self->setPosition(c + eng::Quat::euler(currentY, currentX, 0) * eng::Vec3(0, 0, -distance));
  self->lookAt(c);
}
