#include "game/level/HitAnimation.h"

#include "engine/anim/Animator.h"

namespace {
// Normalised time of the punch at which the prop changes hands.
constexpr float kHitMoment = 0.3f;
}  // namespace

void HitAnimation::start() {
  anim = object().getComponent<eng::Animator>();
  startCoroutine(SwapAtHit());
}

eng::Task HitAnimation::SwapAtHit() {
  co_await eng::WaitUntil([this] {
    eng::Animator* a = anim.get();
    return a && a->currentStateName(0) == "ElbowPunch" && a->currentStateNormalizedTime(0) > kHitMoment;
  });
  if (eng::Object* o = item1.get()) o->setActive(false);
  if (eng::Object* o = item2.get()) o->setActive(true);
}
