#pragma once
// Keeps play smooth on a slow machine: the renderer first draws the 3D view at a lower
// resolution; only when the level being played cannot keep 30 frames a second even at its
// lowest is the light picture (quality 0) used for the rest of the run, and the player is
// told so. The stored "QualityLevel" is not touched: it stays the player's own choice, and a
// player who chose High keeps it however slow it is.
#include <functional>
#include <string>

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
  /// cut-scenes, level end): that time is not measured. `resolutionAtLowest`: the renderer
  /// has no lower resolution left to try. True on the one frame at which the quality should
  /// drop to 0.
  bool frame(double now, bool inPlay, int quality, bool playerChoseHigh, bool resolutionAtLowest = true);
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
  /// Shows the player a short notice (the scene wires it to its notice board).
  std::function<void(const std::string&)> notify;
  /// What the player is told when the picture is simplified in play.
  static constexpr const char* kLoweredNotice = "Simpler picture for smoother play";
  void update() override;

 private:
  PlayQualityGuard guard_;
};
