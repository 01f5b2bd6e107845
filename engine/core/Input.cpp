/*
 * Keeps a value and a scale per source for each named axis, plus the buttons pressed this frame.
 * When a tape is set, button presses and the axis values of keyboard, controller, mouse and script
 * go through it first, and are dropped if it refuses them. Withholding masks reads but not writes,
 * so the stored state goes on changing underneath. Presses last until endFrame or until an overlay
 * takes them.
 */
#include "engine/core/Input.h"

#include <cmath>

#include "engine/core/InputTape.h"

namespace eng {

namespace {
bool fromOutside(InputSource s) {
  return s == InputSource::Keyboard || s == InputSource::Controller || s == InputSource::Mouse ||
         s == InputSource::Script;
}
}  // namespace

Vec2 keyboardAxes(bool left, bool right, bool up, bool down) {
  // Opposite keys cancel: left, right and up together give (0, 1), while left and up give (-1,
  // 0.9).
  const float h = float(right) - float(left);
  float v = float(up) - float(down);
  // A diagonal eases off the push along the walk a little: the walk turns only when the two
  // axes do not add up to nought, and forward-left (or back-right) at full would.
  if (h != 0 && v != 0) v *= kKeyboardDiagonal;
  return {h, v};
}

float Input::getAxis(std::string_view axis) const {
  if (withheld_) return 0;
  auto it = axes_.find(axis);
  if (it == axes_.end()) return 0;
  float best = 0;
  for (int s = 0; s < int(InputSource::Count); ++s) {
    // Scaling comes before the comparison, so a controller at 0.4 with scale 2 (0.8) beats a
    // keyboard at -0.5. On equal magnitudes the source earlier in the enum wins.
    const float v = it->second.bySource[s] * it->second.scale[s];
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}

Input::Axis& Input::axis(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), Axis{}).first;
  return it->second;
}

void Input::setAxis(std::string_view name, InputSource source, float value) {
  value = value < -1 ? -1 : (value > 1 ? 1 : value);
  if (tape_ && fromOutside(source)) {
    TapeEvent e;
    e.kind = TapeEvent::Kind::Axis;
    e.source = uint8_t(source);
    e.x = value;
    e.name = std::string(name);
    if (!tape_->takeLive(std::move(e))) return;
  }
  axis(name).bySource[int(source)] = value;
}

void Input::setAxisScale(std::string_view name, InputSource source, float scale) {
  axis(name).scale[int(source)] = scale;
}

void Input::clearSource(InputSource source) {
  // Calling setAxis inside the loop is fine because the name is already in the map, so nothing is
  // inserted. It also lets the tape write down the release or refuse it.
  for (auto& [name, a] : axes_)
    if (a.bySource[int(source)] != 0) setAxis(name, source, 0);
}

void Input::pressButton(std::string_view button) {
  if (tape_) {
    TapeEvent e;
    e.kind = TapeEvent::Kind::Button;
    e.name = std::string(button);
    if (!tape_->takeLive(std::move(e))) return;
  }
  pressed_[std::string(button)] = 1;
}

std::vector<TapeEvent> Input::heldFromOutside() const {
  std::vector<TapeEvent> held;
  for (const auto& [name, a] : axes_)
    for (int s = 0; s < int(InputSource::Count); ++s)
      if (fromOutside(InputSource(s)) && a.bySource[s] != 0) {
        TapeEvent e;
        e.kind = TapeEvent::Kind::Axis;
        e.source = uint8_t(s);
        // The unscaled value, as setAxis stores it; the scale applies on reading.
        e.x = a.bySource[s];
        e.name = name;
        held.push_back(std::move(e));
      }
  return held;
}

bool Input::getButtonDown(std::string_view button) const { return !withheld_ && overlayButtonDown(button); }

bool Input::overlayButtonDown(std::string_view button) const {
  auto it = pressed_.find(button);
  return it != pressed_.end() && it->second >= 1;
}

bool Input::takeOverlayButton(std::string_view button) {
  if (!overlayButtonDown(button)) return false;
  pressed_.erase(pressed_.find(button));
  return true;
}

void Input::endFrame() { pressed_.clear(); }

}  // namespace eng
