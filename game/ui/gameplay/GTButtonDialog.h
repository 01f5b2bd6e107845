#pragma once
// A level dialog whose buttons all go through one handler. The dialog decides
// nothing: it hands the pressed button to its class-wide event list, and the
// screen controller reads the button code from the button's tag.
#include "engine/core/Component.h"
#include "engine/core/EventList.h"

namespace eng {
class UiButton;
}

/// Base of the pause, level complete, level failed and rate-us dialogs. Each
/// dialog class `Dialog` gets its own OnBtnClicked list, shared by all its instances.
template <class Dialog>
class GTButtonDialog : public eng::Component {
 public:
  /// Event list of the dialog's buttons; handlers receive the pressed button.
  using ClickAction = eng::EventList<eng::UiButton&>;
  /// Raised by every button of every dialog of this class; kept for the whole run.
  static inline ClickAction OnBtnClicked;

  /// Bound to every button of the dialog; the button passes itself.
  void ButtonClick(eng::UiButton& button) {
    if (!OnBtnClicked.empty()) OnBtnClicked.raise(button);
  }
};
