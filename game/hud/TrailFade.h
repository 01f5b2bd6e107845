#pragma once
// The level's path markers, kept, fading out one by one as the player passes
// them: what is left of the trail is the way still to go.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace game::hud {

class MissionTracker;

class TrailFade : public eng::Component {
 public:
  /// A marker counts as passed this close, metres, on foot and in the car: less than the 1.5 m the
  /// first marker stands from the start, so the trail is whole when the level begins.
  static constexpr float kFootPass = 1.2f, kCarPass = 3.0f;
  /// Seconds a passed marker takes to fade out.
  static constexpr float kFadeSeconds = 0.5f;

  eng::Ref<MissionTracker> tracker;

  /// How many markers of the trail now shown have been passed (tests).
  size_t passedCount() const { return passed_; }

  void lateUpdate() override;

 private:
  void showMarkers(bool show);

  struct Fading {
    eng::Ref<eng::Object> marker;
    float age = 0;
  };
  eng::Ref<eng::Object> trail_;
  size_t passed_ = 0;
  bool hidden_ = false;
  std::vector<Fading> fading_;
};

}  // namespace game::hud
