/*
 * Polls the object's Animator on each update until the moment comes; with no Animator it keeps
 * waiting, and either target may be unset.
 */
#include "game/scenes/campus/VEActionMoment.h"

#include "engine/anim/Animator.h"

void VEActionMoment::update() {
  if (done_) return;
  const eng::Animator* a = object().getComponent<eng::Animator>();
  if (!a || a->currentStateName() != state || a->currentStateNormalizedTime() < at) return;
  done_ = true;
  if (eng::Object* o = hide.get()) o->setActive(false);
  if (eng::Object* o = show.get()) o->setActive(true);
}
