#pragma once
// People and the car share the yard: nobody stands inside the car's body, and
// people in the lane ahead of a moving car step aside, to whichever side of it
// they are on, in good time for its speed. It moves the walkers' navigation
// agents, never the car.
#include "engine/core/Component.h"

class CarClearance : public eng::Component {
 public:
  /// Room kept between a person and the car's body, metres.
  float margin = 0.15f;
  /// Seconds of the car's way ahead that people keep clear of (1.2: a brisk step aside at a
  /// walk's pace for a car at full speed).
  float warningSeconds = 1.2f;
  /// How fast a person steps aside, m/s.
  float sidestepSpeed = 2.6f;
  /// Slower than this, m/s, the car is standing: people only keep out of its body.
  float movingFrom = 0.8f;

  void lateUpdate() override;
};
