/*
 * Sorts what the character walks into by tag: a destination is announced and then switched off, a
 * car point swaps the path markers and hides the character.
 */
#include "game/level/VEPlayerTriggerHandler.h"

#include "engine/physics/Physics.h"
#include "game/core/GTConstants.h"
#include "game/level/SwitchState.h"
#include "game/level/VELevelParameters.h"

void VEPlayerTriggerHandler::onTriggerEnter(eng::Collider& other) {
  eng::Object& hit = other.object();
  if (hit.compareTag(GTConstants::kTagDestination)) {
    onPlayerRached.raise();
    // Gone at once, so the same destination cannot be reached twice.
    hit.setActive(false);
  }
  if (hit.compareTag(GTConstants::kTagCarPoint)) {
    if (eng::Object* marker = carPoint.get()) marker->setActive(false);
    // Each path marker is optional and tested separately, so a missing one does not stop the
    // hand-over below.
    if (VELevelParameters* level = VELevelParameters::instance.get()) {
      if (eng::Object* foot = level->_playerFootpoints.get()) foot->setActive(false);
      if (eng::Object* car = level->_carFootpoints.get()) car->setActive(true);
    }
    if (SwitchState* s = SwitchState::instance.get()) {
      s->enable(SwitchState::car);
      // Only this call has an effect, since enabling `car` changes nothing.
      s->disable(SwitchState::character);
    }
  }
}
