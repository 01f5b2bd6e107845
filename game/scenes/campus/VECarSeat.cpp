#include "game/scenes/campus/VECarSeat.h"

#include "engine/core/Object.h"
#include "game/level/CarDriveControl.h"
#include "game/level/SwitchState.h"

void VECarSeat::fixedUpdate() {
  CarDriveControl* drive = object().getComponent<CarDriveControl>();
  SwitchState* s = SwitchState::instance.get();
  eng::Object* character = s ? s->pCharacter.get() : nullptr;
  if (!drive || !character || !drive->riding()) return;
  character->setPosition(object().position() - object().right() * doorOffset);
  character->setRotation(object().rotation());
}
