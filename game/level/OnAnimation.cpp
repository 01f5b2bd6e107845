/*
 * Hides two objects on creation, then at start launches at most one coroutine, picked by `Num`.
 * Each coroutine looks up its references only after waiting, so one that is null by then skips
 * just its own step.
 */
#include "game/level/OnAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace {
constexpr float kActionMoment = 0.3f;  // normalised time of state `_AnimationName`

void hide(eng::Component& self, const eng::Ref<eng::Object>& o, const char* field) {
  if (eng::Object* obj = o.get())
    obj->setActive(false);
  else
    self.engine().log().warning("OnAnimation on " + self.object().path() + " has no " + field);
}
}  // namespace

void OnAnimation::awake() {
  hide(*this, levelProbs, "levelProbs");
  hide(*this, footSteps, "footSteps");
}

void OnAnimation::start() {
  anim = object().getComponent<eng::Animator>();
  switch (Num) {
    case 6: startCoroutine(DropAndHold()); break;
    case 13: startCoroutine(HitAfterDelay()); break;
    case 16: startCoroutine(SwitchCutScene16()); break;
    default: break;
  }
}

eng::Task OnAnimation::DropAndHold() {
  // A null `anim` counts as not yet, so without an animator, or if the state is never entered, the
  // wait does not end and neither prop changes.
  co_await eng::WaitUntil([this] {
    eng::Animator* a = anim.get();
    return a && a->currentStateName(0) == _AnimationName && a->currentStateNormalizedTime(0) > kActionMoment;
  });
  engine().log().info("done");
  if (eng::Object* o = downItem.get()) o->setActive(false);
  if (eng::Object* o = itemInHand.get()) o->setActive(true);
}

eng::Task OnAnimation::HitAfterDelay() {
  co_await eng::WaitForSeconds(3);
  engine().log().info("Now");
  if (eng::Animator* a = anim.get()) a->setTrigger("Hit");
  // Counted from the trigger, so the held prop's turn comes 3 + 0.25 = 3.25 s after start.
  co_await eng::WaitForSeconds(0.25);
  eng::Object* held = itemInHand.get();
  if (eng::Animator* propAnim = held ? held->getComponent<eng::Animator>() : nullptr) propAnim->setEnabled(true);
}

eng::Task OnAnimation::SwitchCutScene16() {
  co_await eng::WaitForSeconds(1.5);
  // The second part is shown before the first is hidden, so the switch itself leaves no gap
  // between them.
  if (eng::Object* o = cutscenelevel_16b.get()) o->setActive(true);
  if (eng::Object* o = cutscenelevel_16a.get()) o->setActive(false);
}
