#pragma once
// On the car with a rigged body: rolls the four wheels by the distance the car
// covers and turns the front pair with the steering input while somebody drives.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class VECarWheels : public eng::Component {
 public:
  /// Wheel radius, metres (as the body was built with).
  float wheelRadius = 0.34f;
  /// Front wheels' turn at full stick, degrees.
  float maxSteerDegrees = 28;
  /// How fast the front wheels follow the stick, degrees per second.
  float steerRate = 160;

  void update() override;

  float rollDegrees() const { return roll_; }
  float steerDegrees() const { return steer_; }

 private:
  bool placed_ = false;
  eng::Vec3 last_;
  float roll_ = 0, steer_ = 0;
};
