/*
 * Measures the player's distance on each update and switches animation and form together, only
 * when the state changes.
 */
#include "game/scenes/campus/VEDeskClerk.h"

#include "engine/anim/Animator.h"
#include "game/level/SwitchState.h"

void VEDeskClerk::update() {
  SwitchState* s = SwitchState::instance.get();
  eng::Object* player = s ? s->pCharacter.get() : nullptr;
  if (!player || !player->activeInHierarchy()) return;
  const float d = eng::distance(player->position(), object().position());
  // Two limits stop flicker at the edge: at 5 m, by default, the clerk keeps the current state.
  const bool hand = handing_ ? d < leave : d < reach;
  if (hand == handing_) return;
  handing_ = hand;
  if (auto* a = object().getComponent<eng::Animator>()) a->play(hand ? "HandOver" : "Idle");
  if (eng::Object* f = form.get()) f->setActive(hand);
}
