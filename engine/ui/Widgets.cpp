/*
 * Turns a button click into a trace entry and listener calls, and passes stick deflection through
 * the input axes: setValue writes them and lateUpdate reads them back to place the knob.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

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

void UiJoystick::lateUpdate() {
  RectTransform* k = knob.get();
  const RectTransform* base = object().getComponent<RectTransform>();
  if (!k || !base) return;
  // Travel: the knob's centre may reach the base's rim, less the knob's own half size.
  Vec2 travel{(base->sizeDelta.x - k->sizeDelta.x) / 2, (base->sizeDelta.y - k->sizeDelta.y) / 2};
  const Input& in = engine().input();
  // With a base 200 wide and a knob 80 wide, an axis at 0.5 moves the knob 30 units.
  k->anchoredPosition = {in.getAxis(horizontalAxis) * travel.x, in.getAxis(verticalAxis) * travel.y};
}

// Centring the axes keeps a drag cut short from leaving its deflection applied.
void UiJoystick::onDisable() {
  dragging_ = false;
  setValue({0, 0});
}

}  // namespace eng
