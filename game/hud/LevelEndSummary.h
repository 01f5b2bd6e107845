#pragma once
// The result on the level-complete dialog: the time taken, the best time, "New
// best!" when it was beaten, and one to three stars, which pop in one by one
// with a burst of confetti. It records the finish in the stored settings when
// the dialog comes up. Its motion runs on real time: the dialog stops the clock.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Texture.h"
#include "game/core/LevelRecords.h"

namespace eng {
class RectTransform;
class UiImage;
class UiText;
}  // namespace eng

namespace game::hud {

class LevelEndSummary : public eng::Component {
 public:
  /// Seconds before the first star pops, and between stars (real time).
  static constexpr float kFirstStar = 0.35f, kStarStep = 0.3f;

  std::array<eng::Ref<eng::UiImage>, 3> stars;
  eng::Ref<eng::UiText> timeText;
  eng::Ref<eng::UiText> bestText;
  eng::Ref<eng::Object> newBest;
  /// Where the confetti flies; its pieces are its children.
  eng::Ref<eng::Object> confetti;

  /// What this showing of the dialog recorded; nullopt when no finished level was tracked.
  const std::optional<LevelFinish>& finish() const { return finish_; }

  void onEnable() override;
  void update() override;

 private:
  void burst(eng::Vec2 at);

  struct Piece {
    eng::Ref<eng::RectTransform> rect;
    eng::Ref<eng::UiImage> image;
    eng::Vec2 velocity;
    float age = 0, life = 1;
  };
  std::optional<LevelFinish> finish_;
  float shownFor_ = 0;
  int popped_ = 0;
  std::vector<Piece> pieces_;
  eng::TexturePtr earned_, slot_;
};

/// Lays the result out on the level-complete dialog's `panel` (under its title, above its
/// buttons) and adds the summary to `dialog`, the dialog's screen object.
LevelEndSummary& buildLevelEndSummary(eng::Object& dialog, eng::Object& panel);

/// Seconds with tenths as a clock, "0:18.4", for results where tenths matter.
std::string resultTime(float seconds);

}  // namespace game::hud
