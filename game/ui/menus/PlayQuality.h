#pragma once
// Keeps play smooth on a slow machine: when the level being played cannot keep 30 frames a
// second, the light picture (quality 0) is used for the rest of the run. The stored
// "QualityLevel" is not touched: it stays the player's own choice, and a player who chose
// High keeps it however slow it is.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/ui/menus/MenuLook.h"

/// The decision alone, fed one frame at a time, so that it can be driven by any frame clock.
class PlayQualityGuard {
 public:
  /// Seconds of play measured at a time.
  static constexpr double kWindowSeconds = 3.0;
  /// One frame at real time `now`. `inPlay` is false while play is held (dialogs, pause,
  /// cut-scenes, level end): that time is not measured. True on the one frame at which the
  /// quality should drop to 0.
  bool frame(double now, bool inPlay, int quality, bool playerChoseHigh);
  /// Frame rate of the last measured window.
  double lastFps() const { return watch_.lastFps(); }

 private:
  FrameRateWatch watch_{kWindowSeconds};
  bool dropped_ = false;
};

/// Attached to the gameplay scene: watches play through its in-play display, which is shown only
/// while the level is played, and lowers the engine's quality when the guard says so.
class GTPlayQuality : public eng::Component {
 public:
  /// The in-play display; play is on while it is shown and time runs.
  eng::Ref<eng::Object> playDisplay;
  void update() override;

 private:
  PlayQualityGuard guard_;
};
