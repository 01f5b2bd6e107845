#pragma once
// Spins its object about the world axes by a fixed angle every frame (so the
// spin speed follows the frame rate).
#include "engine/core/Component.h"

class rotate : public eng::Component {
 public:
  /// Degrees per frame about world X, Y and Z.
  float XSpeed = 2;
  float YSpeed = 2;
  float ZSpeed = 2;

  void lateUpdate() override;
};
