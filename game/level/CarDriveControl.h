#pragma once
// Drives the car with the joystick while nobody is on foot (the switch has hidden
// the on-foot character), and shows the car's own camera for that time.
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
  /// Top speed at full stick, m/s.
  float topSpeed = 9;
  /// Turn rate at full stick, degrees per second.
  float turnRate = 90;

  /// True while the on-foot character is hidden, i.e. the player is in the car.
  bool riding() const;

  void awake() override;
  void fixedUpdate() override;

 private:
  eng::Ref<eng::CharacterController> mover;
};
