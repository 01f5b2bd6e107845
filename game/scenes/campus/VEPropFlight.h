#pragma once
// A thrown prop: once its own Animator is enabled (the thrower's scripted moment
// does that), it flies in an arc from where it is to `target`, then stays there.
// Put it under an object that does not move (the shot, not the thrower's hand).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class VEPropFlight : public eng::Component {
 public:
  eng::Vec3 target;
  /// Metres per second along the ground.
  float speed = 8;
  /// Highest point of the arc above the straight line, metres.
  float arc = 0.8f;

  void update() override;

 private:
  bool flying_ = false;
  eng::Vec3 from_;
  float travelled_ = 0;
};
