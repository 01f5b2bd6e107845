#include "game/level/CarDriveControl.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/level/SwitchState.h"

namespace {
// Slower than this, m/s, the stick held back reverses instead of braking.
constexpr float kStopped = 0.3f;
// Sliding sideways by less than this share of its speed, the car is not scraping anything.
constexpr float kScrape = 0.1f;

float approach(float value, float target, float maxStep) {
  if (value < target) return std::min(target, value + maxStep);
  return std::max(target, value - maxStep);
}
}  // namespace

bool CarDriveControl::riding() const {
  SwitchState* s = SwitchState::instance.get();
  eng::Object* onFoot = s ? s->pCharacter.get() : nullptr;
  return onFoot && !onFoot->activeInHierarchy();
}

float CarDriveControl::fullLockYawRate(float speed) const {
  const float v = std::fabs(speed);
  return v / (tightestTurn + wideningPerSpeed2 * v * v) * eng::kRadToDeg;
}

void CarDriveControl::awake() { mover = object().getComponent<eng::CharacterController>(); }

void CarDriveControl::fixedUpdate() {
  const bool driving = riding();
  if (eng::Object* cam = carCamera.get(); cam && cam->activeSelf() != driving) cam->setActive(driving);
  eng::CharacterController* m = mover.get();
  if (!driving || !m) {
    speed_ = steer_ = 0;
    return;
  }
  const float dt = engine().time().deltaTime;
  if (dt <= 0) return;
  const float throttle = engine().input().getAxis("Vertical");
  const float wheel = engine().input().getAxis("Horizontal");

  // The wheels turn towards the stick over steerTime, and come back faster when let go or
  // turned the other way.
  const bool returning = std::fabs(wheel) < std::fabs(steer_) || wheel * steer_ < 0;
  steer_ = approach(steer_, wheel, dt / (returning ? centreTime : steerTime));

  if (throttle > 0) {
    speed_ = speed_ < -kStopped ? approach(speed_, 0, braking * dt) : approach(speed_, topSpeed * throttle, acceleration * dt);
  } else if (throttle < 0) {
    speed_ = speed_ > kStopped ? approach(speed_, 0, braking * dt)
                               : approach(speed_, reverseSpeed * throttle, acceleration * dt);
  } else {
    speed_ = approach(speed_, 0, rolling * dt);
  }

  // A car turns about its wheels' path: the nose follows the steering in the way it rolls.
  const float yaw = steer_ * fullLockYawRate(speed_) * (speed_ < 0 ? -1.0f : 1.0f) * dt;
  if (yaw != 0) object().setRotation(eng::Quat::euler(0, yaw, 0) * object().rotation());

  const eng::Vec3 forward = object().forward();
  const eng::Vec3 before = object().position();
  m->simpleMove(forward * speed_);
  // What it really did: a wall takes the speed into it and leaves the speed along it.
  eng::Vec3 moved = (object().position() - before) / dt;
  moved.y = 0;
  const float along = eng::dot(moved, forward);
  const eng::Vec3 side = moved - forward * along;
  if (side.length() > kScrape * std::fabs(speed_) && along * speed_ > 0) {
    // Scraping along something: the car keeps the speed it slides with, and its nose swings
    // round to the way it slides, so a post or a wall met at an angle turns it aside.
    speed_ = std::copysign(std::min(std::fabs(speed_), moved.length()), speed_);
    const eng::Vec3 slide = moved.normalized() * (along < 0 ? -1.0f : 1.0f);
    const float gap = eng::deltaAngle(object().eulerAngles().y, std::atan2(slide.x, slide.z) * eng::kRadToDeg);
    object().setRotation(eng::Quat::euler(0, gap * eng::clamp01(scrapeAlign * dt), 0) * object().rotation());
  } else if (std::fabs(along) < std::fabs(speed_)) {
    // Head on into something: what could not be driven is lost.
    speed_ = along;
  }
}
