#pragma once
// Follows its target at the offset it had when it first ran, turning with the
// target's yaw at `damping` per second, and looks at it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class FollowCamera : public eng::Component {
 public:
  eng::Ref<eng::Object> target;
  /// Share of the yaw difference closed per second (1 at 60 fps: about 1/60 a frame).
  float damping = 1;

  void start() override;
  void lateUpdate() override;

 private:
  eng::Vec3 offset;
};
