#pragma once
// Orbits `lookAt` on a level circle of radius `distance`, turned by the
// accumulated device axis "Joystick Move X"; the pitch is held at 0.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class Camera;
}

class ThirdPersonCameraController : public eng::Component {
 public:
  /// Pitch limits, degrees: both 0, so the orbit stays level.
  static constexpr float Y_ANGLE_MIN = 0;
  static constexpr float Y_ANGLE_MAX = 0;

  /// What to orbit and face.
  eng::Ref<eng::Object> lookAt;
  /// Its own object, taken when it first runs.
  eng::Ref<eng::Object> camTransform;
  /// Orbit radius, metres.
  float distance = 5;

  /// Accumulated yaw, degrees.
  float yaw() const { return currentX; }
  /// Accumulated pitch, degrees (always within the limits).
  float pitch() const { return currentY; }

  void start() override;
  void update() override;
  void lateUpdate() override;

 private:
  eng::Ref<eng::Camera> cam;
  float currentX = 0;
  float currentY = 0;
  float sensitivityX = 4;
  float sensitivityY = 1;
};
