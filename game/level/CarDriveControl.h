#pragma once
// Drives the car with the joystick while nobody is on foot (the switch has hidden
// the on-foot character), and shows the car's own camera for that time. The car
// drives like a car, not like a walker: the wheels take a moment to turn and come
// back straight when let go, it turns wider the faster it goes, it speeds up and
// brakes rather than jumping to a speed, and a wall or post it scrapes turns it
// along instead of stopping it dead.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class CharacterController;
}

class CarDriveControl : public eng::Component {
 public:
  /// The car's camera object, active only while the car is driven.
  eng::Ref<eng::Object> carCamera;
  /// Top speed at full stick forward and backward, m/s.
  float topSpeed = 9;
  float reverseSpeed = 4;
  /// Gaining speed, braking (the stick against the way it rolls) and rolling free, m/s^2.
  float acceleration = 7;
  float braking = 16;
  float rolling = 3;
  /// Seconds from straight to full lock, and from full lock back to straight once let go.
  float steerTime = 0.4f;
  float centreTime = 0.25f;
  /// Tightest turn at full lock, metres from the turn's centre, when crawling; it widens with
  /// the square of the speed by `wideningPerSpeed2` metres per (m/s)^2.
  float tightestTurn = 4.5f;
  float wideningPerSpeed2 = 0.05f;
  /// Share of the angle between the car's nose and the way it slides closed per second: a wall
  /// it scrapes turns it along.
  float scrapeAlign = 4;

  /// True while the on-foot character is hidden, i.e. the player is in the car.
  bool riding() const;
  /// Signed speed along the nose, m/s, and the wheels' position, -1 (full left) to 1.
  float speed() const { return speed_; }
  float steering() const { return steer_; }
  /// Degrees per second the car turns at full lock at `speed` m/s.
  float fullLockYawRate(float speed) const;

  void awake() override;
  void fixedUpdate() override;
  // The level's goal asks for its car every frame.
  const void* registryTag() const override { return &eng::RegistryTag<CarDriveControl>::tag; }

 private:
  eng::Ref<eng::CharacterController> mover;
  float speed_ = 0;
  float steer_ = 0;
};
