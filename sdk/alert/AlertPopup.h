#pragma once
// The platform's alert popup: a title, a message and one button, drawn by the
// interface layer on a canvas above everything else. It does not block: the
// game goes on while it is up, and taps outside its panel reach the game.
//
// An alert belongs to the scene that was up when it was shown: a scene load
// closes it without completing it. Whoever showed it is gone with that scene,
// and the next scene raises its own alert if it still has something to say.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"

namespace eng {
class Engine;
}

namespace sdk {

class AlertPopup : public eng::Component {
 public:
  /// Sort order of the first alert's canvas; later alerts sit one above the one before.
  static constexpr int kSortOrder = 1000;
  /// Index reported for the popup's single button.
  static constexpr int kButtonIndex = 0;

  /// Shows an alert and traces it as "alert". `onCompleteFn`, when given, is added to onComplete.
  /// Returns the popup; the handle turns empty once the popup is closed and removed.
  static eng::Ref<AlertPopup> Show(eng::Engine& engine, std::string title, std::string message,
                                   std::string buttonLabel = "OK", std::function<void(int)> onCompleteFn = {});

  /// The alert shown last that is still up, or nullptr.
  static AlertPopup* top(eng::Engine& engine);

  /// Raised once, with the pressed button's index, when the popup is dismissed.
  /// Handlers may show another alert or remove themselves while it is raised.
  eng::EventList<int> onComplete;

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  /// True from the moment it was dismissed.
  bool dismissed() const { return dismissed_; }

  /// Closes the popup as a press of button `buttonIndex` does; false when it was already closed.
  bool dismiss(int buttonIndex = kButtonIndex);

 private:
  std::string title_, message_;
  uint64_t serial_ = 0;
  bool dismissed_ = false;
};

/// Presses the button of the topmost alert that is up; false when none is.
bool dismissTopAlert(eng::Engine& engine);

}  // namespace sdk
