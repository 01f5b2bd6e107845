#include "engine/ui/Widgets.h"

#include "engine/core/Engine.h"

namespace eng {

bool UiButton::click() {
  if (!isActiveAndEnabled() || !interactable) return false;
  engine().trace().emit("click", {{"button", object().path()}});
  onClick.raise();
  return true;
}

void UiJoystick::setValue(Vec2 v) {
  value_ = {clamp(v.x, -1, 1), clamp(v.y, -1, 1)};
  engine().input().setAxis(horizontalAxis, InputSource::OnScreen, value_.x);
  engine().input().setAxis(verticalAxis, InputSource::OnScreen, value_.y);
}

void UiJoystick::onDisable() {
  dragging_ = false;
  setValue({0, 0});
}

}  // namespace eng
