#pragma once
// A trail of chevrons on the ground along the walkable route from `from` to
// `to`, laid out when the trail first runs (the navigation mesh exists by then;
// without one the trail is a straight line). The markers are its children.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Visual.h"

class VEFootTrail : public eng::Component {
 public:
  eng::Vec3 from;
  eng::Vec3 to;
  /// Metres between markers (2.5 typical; closer costs draw calls).
  float spacing = 2.5f;
  eng::Color color = eng::Color::rgb(255, 230, 60);
  /// Chevrons this many times their walking size: a trail read from the car's camera needs bigger ones.
  float markerScale = 1;

  void start() override;
  /// Markers laid out so far.
  size_t markerCount() const { return markers_; }

 private:
  size_t markers_ = 0;
};
