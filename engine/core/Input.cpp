/*
 * Holds each source's axis value until it is overwritten or cleared, while button presses last
 * only until endFrame drops them all.
 */
#include "engine/core/Input.h"

#include <cmath>

namespace eng {

float Input::getAxis(std::string_view axis) const {
  auto it = axes_.find(axis);
  if (it == axes_.end()) return 0;
  float best = 0;
  // The strict comparison gives ties to the earlier source in enum order: Keyboard -0.5 against
  // Controller 0.5 reads -0.5.
  for (float v : it->second.bySource)
    if (std::fabs(v) > std::fabs(best)) best = v;
  return best;
}

void Input::setAxis(std::string_view axis, InputSource source, float value) {
  value = value < -1 ? -1 : (value > 1 ? 1 : value);
  auto it = axes_.find(axis);
  // The key string is built only the first time an axis is set.
  if (it == axes_.end()) it = axes_.emplace(std::string(axis), Axis{}).first;
  it->second.bySource[int(source)] = value;
}

void Input::clearSource(InputSource source) {
  for (auto& [name, a] : axes_) a.bySource[int(source)] = 0;
}

void Input::pressButton(std::string_view button) { pressed_[std::string(button)] = 1; }

bool Input::getButtonDown(std::string_view button) const {
  auto it = pressed_.find(button);
  return it != pressed_.end() && it->second >= 1;
}

void Input::endFrame() { pressed_.clear(); }

}  // namespace eng
