/*
 * Looks up the driver figure once, then on each fixed step compares its visibility with whether
 * the player is riding, and moves the character along with the car.
 */
#include "game/scenes/campus/VECarSeat.h"

#include "engine/core/Object.h"
#include "engine/core/Visual.h"
#include "game/cast/Cast.h"
#include "game/level/CarDriveControl.h"
#include "game/level/SwitchState.h"

void VECarSeat::awake() {
  for (eng::Object* c : object().children())
    if (c->name() == "Driver") driver_ = *c;
}

void VECarSeat::fixedUpdate() {
  CarDriveControl* drive = object().getComponent<CarDriveControl>();
  SwitchState* s = SwitchState::instance.get();
  eng::Object* character = s ? s->pCharacter.get() : nullptr;
  const bool riding = drive && character && drive->riding();
  // Acts only when riding starts or stops, so the look is copied once per ride, before the figure
  // appears.
  if (eng::Object* d = driver_.get(); d && d->activeSelf() != riding) {
    // The one at the wheel is whoever got in.
    if (riding)
      if (auto* from = character->getComponent<eng::Humanoid>())
        if (auto* to = d->getComponent<eng::Humanoid>()) game::cast::copyLook(*from, *to);
    d->setActive(riding);
  }
  if (!riding) return;
  character->setPosition(object().position() - object().right() * doorOffset);
  character->setRotation(object().rotation());
}
