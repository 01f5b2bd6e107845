#pragma once
// The player's best run of a level, raced beside them: a see-through figure (a glowing car while
// the best run drove) follows the marks of the kept best recording at the same play time, and at
// each quarter of the way a notice says how far ahead or behind the player is. The ghost has no
// collider and no part in the level's triggers or the chase. The player's setting "replay.ghost"
// (1 by default; the settings page's ghost switch) switches it off with 0.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/InputTape.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
class Humanoid;
class UiImage;
class UiText;
}  // namespace eng

namespace game::hud {
class MissionTracker;
}

namespace game::replay {

class GhostRun : public eng::Component {
 public:
  /// The figure's strength: clearly someone, clearly not there.
  static constexpr float kOpacity = 0.45f;
  /// Seconds a split stays up (scaled: a pause holds it).
  static constexpr float kSplitSeconds = 3.0f;

  eng::Ref<hud::MissionTracker> tracker;
  /// The ghost's figure and its car; children of this object, made by makeGhostRun.
  eng::Ref<eng::Object> figure, car;
  /// The split under the clock: "-0.6 s" in green when ahead of the best run, "+0.6 s" in amber behind.
  eng::Ref<eng::UiImage> split;
  eng::Ref<eng::UiText> splitText;
  /// Where the player's look is copied from once the level starts.
  eng::Ref<eng::Object> player;
  uint64_t contentHash = 0;

  void start() override;
  void update() override;

  /// Where the ghost is at `playSeconds` of the best run: between the two marks around it.
  static std::optional<eng::TapeMark> poseAt(const std::vector<eng::TapeMark>& marks, float playSeconds);
  /// Play seconds at which the best run first got `progress` of the way, or nullopt.
  static std::optional<float> secondsAtProgress(const std::vector<eng::TapeMark>& marks, float progress);

 private:
  void show(bool figureShown, bool carShown);
  void tellSplit(float behindSeconds);

  std::vector<eng::TapeMark> marks_;
  bool loaded_ = false, dressed_ = false;
  int quartersTold_ = 0;
  float firstDistance_ = -1, splitShownFor_ = -1;
  eng::Vec3 last_;
};

/// Builds the ghost (hidden until a best run is there to race) under the scene's root.
GhostRun& makeGhostRun(eng::Engine& e, hud::MissionTracker& tracker, uint64_t contentHash);

}  // namespace game::replay
