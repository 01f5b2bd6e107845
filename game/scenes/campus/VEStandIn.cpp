#include "game/scenes/campus/VEStandIn.h"

#include "engine/core/Object.h"
#include "game/level/SwitchState.h"

void VEStandIn::start() {
  SwitchState* s = SwitchState::instance.get();
  eng::Object* character = s ? s->pCharacter.get() : nullptr;
  if (eng::Humanoid* h = character ? character->getComponent<eng::Humanoid>() : nullptr) {
    h->setEnabled(false);
    hidden_ = *h;
  }
}

void VEStandIn::onDisable() {
  if (eng::Humanoid* h = hidden_.get()) h->setEnabled(true);
  hidden_ = {};
}
