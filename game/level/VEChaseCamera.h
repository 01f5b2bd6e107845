#pragma once
// The car's camera: behind the car and above it, swinging round after it with a little
// lag, looking a little into the turn the car is taking, and pulled in front of any wall
// that would come between it and the car.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/level/CameraBoom.h"

class VEChaseCamera : public eng::Component {
 public:
  /// The car; its own parent when not set.
  eng::Ref<eng::Object> target;
  /// Metres behind and above the car.
  float distance = 8.5f;
  float height = 3.6f;
  /// Height above the car's base of the point it looks at, and how far ahead that point is, metres.
  float lookHeight = 1.2f;
  float lookDistance = 5;
  /// Share of the yaw gap to behind the car closed per second.
  float followRate = 3.5f;
  /// Seconds of the car's turn the view looks ahead into, and the most it looks aside, degrees.
  float lookAheadSeconds = 0.4f;
  float maxLookAhead = 20;
  /// Keeps walls out from between the car's roof and the camera (set its layers).
  game::CameraBoom boom;

  /// Heading the camera sits behind, degrees.
  float yaw() const { return yaw_; }

  void onEnable() override;
  void lateUpdate() override;

 private:
  bool placed_ = false;
  float yaw_ = 0;
  float carYaw_ = 0;
  float ahead_ = 0;
};
