#pragma once
// The in-level rate-us dialog, shown over the level complete dialog after some
// levels. It types its question out, then freezes the game; button codes: 0 not
// now, 1 rate, any other only the click sound.
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/ui/gameplay/GTButtonDialog.h"

namespace eng {
class UiText;
}

class GTRateUS : public GTButtonDialog<GTRateUS> {
 public:
  /// The question typed out when the dialog first runs.
  static constexpr const char* kQuestion = "Would You Like to Rate Us?";
  /// Real seconds per typed character.
  static constexpr double kSecondsPerCharacter = 0.05;

  /// Text element showing the question.
  eng::Ref<eng::UiText> rateusText;

  void start() override;
  /// Types `objectiveMsg` into rateusText at kSecondsPerCharacter of real time each, then sets the time scale to 0.
  eng::Task EffectTypeWriter(std::string objectiveMsg);

 private:
  /// The part of the question typed so far.
  std::string msg;
};
