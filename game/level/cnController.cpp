#include "game/level/cnController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/level/Character_Controller.h"

namespace {
// Share of the forward part kept when the two inputs would cancel exactly (forward-left or
// back-right at 45 degrees): the walk turns only when they do not add up to nought.
constexpr float kCancelNudge = 0.9f;
}  // namespace

void cnController::start() { cc = object().getComponent<Character_Controller>(); }

eng::Vec2 cnController::walkInputs(float horizontal, float vertical) {
  const float push = std::min(1.0f, std::hypot(horizontal, vertical));
  if (push <= 0) return {0, 0};
  // The walk faces the view's heading plus 90 degrees times the turn input (plus 180 when
  // backing), so the turn input is the stick's angle off straight ahead (or straight back) in
  // quarter turns: a full push runs exactly where the stick points on the screen, and the
  // two parts together give the push's length as the pace.
  const float offAhead = std::atan2(horizontal, std::fabs(vertical)) * eng::kRadToDeg;  // -90..90
  float rotate = push * offAhead / 90;
  float move = push * (1 - std::fabs(offAhead) / 90);
  // Backing, the rule turns the other way round from straight back, which is the screen's way.
  if (vertical < 0) move = -move;
  if (std::fabs(move + rotate) < 1e-4f && rotate != 0) move *= kCancelNudge;
  return {rotate, move};
}

void cnController::fixedUpdate() {
  Character_Controller* c = cc.get();
  if (!c) return;
  // The joystick, the keyboard and scripts all feed these two axes.
  const eng::Vec2 in = walkInputs(engine().input().getAxis("Horizontal"), engine().input().getAxis("Vertical"));
  c->inputRotate = in.x;
  c->inputMove = in.y;
}
