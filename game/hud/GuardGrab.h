#pragma once
// The catch of a chase, acted out: once the chasing guard is within arm's reach
// it stops, the player is held, and the guard grabs for about 0.8 s before the
// level fails as it always does (the runner's level-failed sequence, unchanged).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class GTGamePlayManager;

namespace game::hud {

class GuardGrab : public eng::Component {
 public:
  /// The guard grabs this close to the player, metres between them on the ground: a little
  /// beyond where its touch would end the level at once, so the catch is always seen.
  static constexpr float kReach = 1.5f;
  /// Scaled seconds of the grab before the level fails.
  static constexpr float kGrabSeconds = 0.8f;

  eng::Ref<GTGamePlayManager> runner;
  eng::Ref<eng::Object> player;

  bool grabbing() const { return grabbing_; }
  void update() override;

 private:
  bool grabbing_ = false;
  bool done_ = false;
  float held_ = 0;
  eng::Vec3 from_, dir_;
  float lungeRoom_ = 0;
};

}  // namespace game::hud
