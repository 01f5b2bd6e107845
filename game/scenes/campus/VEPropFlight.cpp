/*
 * Latches the start point on the first update that finds an enabled Animator, then moves by
 * distance covered.
 */
#include "game/scenes/campus/VEPropFlight.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

void VEPropFlight::update() {
  if (!flying_) {
    eng::Animator* a = object().getComponent<eng::Animator>();
    if (!a || !a->enabled()) return;
    flying_ = true;
    from_ = object().position();
  }
  const float length = eng::distance(from_, target);
  if (length <= 0 || travelled_ >= length) return;
  travelled_ = eng::moveTowards(travelled_, length, speed * engine().time().deltaTime);
  const float t = travelled_ / length;
  // The product t * (1 - t) peaks at 0.25, so 4 * arc lifts exactly arc halfway.
  object().setPosition(eng::lerp(from_, target, t) + eng::Vec3(0, 4 * arc * t * (1 - t), 0));
}
