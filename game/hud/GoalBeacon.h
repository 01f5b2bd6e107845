#pragma once
// The beacon over the current goal: a tall column of soft gold light seen from
// anywhere on the campus, with a glowing ring where it meets the ground and
// ripples of light running out from it. It moves to each goal in turn and goes
// out once the level's end is reached.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class MeshRenderer;
}

namespace game::hud {

class MissionTracker;

class GoalBeacon : public eng::Component {
 public:
  eng::Ref<MissionTracker> tracker;
  /// The column and ring; shown and hidden as a whole.
  eng::Ref<eng::Object> light;

  /// Close to the goal the column thins to this share of its light, so it does not fill the view.
  static constexpr float kNearShare = 0.3f;
  /// Seconds for one ripple to run out from the ring and fade; two are on the way at once.
  static constexpr float kRippleSeconds = 1.6f;

  void lateUpdate() override;

 private:
  struct Glow {
    eng::Ref<eng::MeshRenderer> renderer;
    float alpha = 0;
  };
  std::vector<Glow> glows_;
  std::vector<eng::Ref<eng::MeshRenderer>> ripples_;
  eng::Ref<eng::MeshRenderer> ring_;
};

/// The beacon object "GoalBeacon" with its component, at the scene's root.
GoalBeacon& makeGoalBeacon(eng::Engine& e, MissionTracker& tracker);

}  // namespace game::hud
