#pragma once
// Short notices to the player over whatever scene is up, for things that went
// wrong outside the game: today, a store or web page that could not be opened.
// Each failure is also written to the log and the trace.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace eng {
class Engine;
class UiImage;
class UiText;
}  // namespace eng

namespace game::hud {

class NoticeBoard : public eng::System {
 public:
  /// Seconds a notice stays up (real time), and the fade at each end.
  static constexpr float kShowSeconds = 3.0f, kFadeSeconds = 0.2f;

  explicit NoticeBoard(eng::Engine& engine) : engine_(engine) {}

  /// Shows `text` now, replacing a notice that is up.
  void show(const std::string& text);
  /// The notice up now, or "" (tests).
  std::string shown() const;

  void afterUpdate() override;

 private:
  void build();

  eng::Engine& engine_;
  eng::Ref<eng::Object> canvas_;
  eng::Ref<eng::UiImage> card_;
  eng::Ref<eng::UiText> text_;
  float age_ = 0;
};

/// Adds the notice board to `engine` once.
void installNoticeBoard(eng::Engine& engine);

/// What the player is told when `url` could not be opened.
std::string couldNotOpenText(const std::string& url);

}  // namespace game::hud
