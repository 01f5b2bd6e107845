#pragma once
// The 3D arrow of the guidance: flat on the ground just ahead of the character (of
// the car when riding), turning smoothly towards the next corner of the way to the
// current goal. Hidden while nothing is to be reached, and while that corner is
// behind the view (the edge marker points there then).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class Camera;
}

namespace game::hud {

class MissionTracker;

class GuideArrow : public eng::Component {
 public:
  /// How quickly the arrow turns to a new heading, per second (8: most of a turn in 0.3 s).
  static constexpr float kTurnRate = 8;

  eng::Ref<MissionTracker> tracker;
  /// The arrow's mesh parts; shown and hidden as a whole.
  eng::Ref<eng::Object> shape;

  /// World yaw the arrow points along now, degrees.
  float yaw() const { return yaw_; }

  void lateUpdate() override;

 private:
  float yaw_ = 0;
  bool shown_ = false;
};

/// Whether `corner` lies behind what `camera` shows (behind its lens, or all but beside it).
bool cornerBehindView(const eng::Camera& camera, eng::Vec3 corner);

/// The arrow object "GuideArrow" (gold, pointing along +Z) with its component, at the scene's root.
GuideArrow& makeGuideArrow(eng::Engine& e, MissionTracker& tracker);

}  // namespace game::hud
