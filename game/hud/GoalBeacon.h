#pragma once
// The beacon over the current goal: a tall column of soft gold light seen from
// anywhere on the campus, with a glowing ring where it meets the ground. It
// moves to each goal in turn and goes out once the level's end is reached.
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

  void lateUpdate() override;

 private:
  struct Glow {
    eng::Ref<eng::MeshRenderer> renderer;
    float alpha = 0;
  };
  std::vector<Glow> glows_;
};

/// The beacon object "GoalBeacon" with its component, at the scene's root.
GoalBeacon& makeGoalBeacon(eng::Engine& e, MissionTracker& tracker);

}  // namespace game::hud
