#include "engine/ui/Motion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"

namespace eng {

void UiTransition::onEnable() { shownAt_ = engine().time().realtimeSinceStartup; }

void UiTransition::onDisable() {
  if (UiSystem* ui = UiSystem::active(); ui && !lastPicture_.empty()) ui->fadeOut(*this);
  lastPicture_.clear();
}

float UiTransition::fadeAt(float secondsIn, float duration) {
  if (duration <= 0) return 1;
  // The fade finishes in the first half, so the panel is readable while it settles.
  return std::clamp(secondsIn / (duration * 0.5f), 0.0f, 1.0f);
}

float UiTransition::scaleAt(float secondsIn, float duration, float fromScale) {
  if (duration <= 0) return 1;
  float t = std::clamp(secondsIn / duration, 0.0f, 1.0f);
  // Ease-out with a small overshoot: the card lands with a bounce instead of stopping dead.
  constexpr float kOvershoot = 1.9f;
  float u = t - 1;
  float eased = 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
  return fromScale + (1 - fromScale) * eased;
}

}  // namespace eng
