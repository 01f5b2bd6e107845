#pragma once
// The catch of a chase, acted out: when the chasing guard's touch fails the
// level, the level-failed sequence opens with the guard grabbing the player
// (about 0.8 s, the player held, the guard lunging with both hands) and only
// then goes on to its sound, ad and dialog.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace game {

class GuardGrab : public eng::Component {
 public:
  /// The guard can grab from this far, metres between them on the ground: its touch (an arm's
  /// length round the body) with room for the step the player took since.
  static constexpr float kReach = 2.5f;
  /// Scaled seconds of the grab; the level-failed sequence goes on when it is over.
  static constexpr float kGrabSeconds = 0.8f;

  /// Starts the grab of `player` when it is within reach; false (and nothing happens) otherwise,
  /// or when a grab has already started.
  bool begin(eng::Object& player);
  bool grabbing() const { return grabbing_; }
  /// The grab has played to its end.
  bool over() const { return grabbing_ && held_ >= kGrabSeconds; }

  void update() override;

 private:
  void hold();

  bool grabbing_ = false, holding_ = false;
  eng::Ref<eng::Object> player_;
  float held_ = 0;
  eng::Vec3 from_, dir_;
  float lungeRoom_ = 0;
};

}  // namespace game
