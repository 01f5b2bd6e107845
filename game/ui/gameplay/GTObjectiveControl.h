#pragma once
// The objective dialog: types the selected level's objective out with a typing
// sound, then shows its OK button and freezes the game until the player confirms.
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {
class UiButton;
class UiText;
}  // namespace eng

class GTObjectiveControl : public eng::Component {
 public:
  /// Event list of the OK button (no arguments).
  using ClickAction = eng::EventList<>;
  /// Raised when the objective is confirmed; kept for the whole run.
  static inline ClickAction OnOKClicked;
  /// Real seconds per typed character; real time, so typing runs even when the scene starts at time scale 0.
  static constexpr double kSecondsPerCharacter = 0.05;

  /// Text element showing the objective.
  eng::Ref<eng::UiText> _ObjectiveTxt;
  /// The dialog's own sound source for the typing sound (the sound switch does not apply to it).
  eng::Ref<eng::AudioSource> audioSource;
  /// The typing sound, played once per character.
  eng::AudioClipPtr audioClip;
  /// The OK button; starts hidden, shown once the text is typed.
  eng::Ref<eng::UiButton> okBtn;

  /// The objective of level `level` (0-based); empty, with a warning, for a level that has none.
  static std::string objectiveText(int level);

  void start() override;
  /// Bound to okBtn: reports the press, then raises OnOKClicked.
  void OKButtonClick();
  /// Types `objectiveMsg` into _ObjectiveTxt, then shows okBtn and sets the time scale to 0.
  eng::Task EffectTypeWriter(std::string objectiveMsg);
};
