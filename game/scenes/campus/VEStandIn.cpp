#include "game/scenes/campus/VEStandIn.h"

#include "game/level/SwitchState.h"

void VEStandIn::onEnable() {
  // Every time the scene comes on, not once: a replayed level plays its scene again. Only those
  // who were there go, so only they come back.
  SwitchState* s = SwitchState::instance.get();
  eng::Object* character = s ? s->pCharacter.get() : nullptr;
  if (eng::Humanoid* h = character ? character->getComponent<eng::Humanoid>() : nullptr; h && h->enabled()) {
    h->setEnabled(false);
    hidden_ = *h;
  }
  for (auto& r : standsFor)
    if (eng::Object* o = r.get(); o && o->activeSelf()) {
      o->setActive(false);
      away_.push_back(*o);
    }
}

void VEStandIn::onDisable() {
  if (eng::Humanoid* h = hidden_.get()) h->setEnabled(true);
  hidden_ = {};
  for (auto& r : away_)
    if (eng::Object* o = r.get()) o->setActive(true);
  away_.clear();
}
