/*
 * Sorts what the car drives into by tag: a destination is announced through the static event, a
 * player point switches back to the character on foot.
 */
#include "game/level/VECarTriggerHandler.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/core/GTConstants.h"
#include "game/level/SwitchState.h"

void VECarTriggerHandler::onTriggerEnter(eng::Collider& other) {
  eng::Object& hit = other.object();
  // Unlike the character's, the car's destination stays: every entry reports again.
  if (hit.compareTag(GTConstants::kTagDestination)) {
    engine().log().info("Destination");
    onCarReached.raise();
  }
  if (hit.compareTag(GTConstants::kTagPlayerPoint)) {
    if (eng::Object* marker = playerPoint.get()) marker->setActive(false);
    // Without a SwitchState the marker is still hidden, but the character is not shown.
    if (SwitchState* s = SwitchState::instance.get()) {
      s->enable(SwitchState::character);
      s->disable(SwitchState::car);
    }
  }
}
