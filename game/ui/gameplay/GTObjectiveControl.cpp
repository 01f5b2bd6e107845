/*
 * Types the selected level's objective into the dialog one character at a time, and only then
 * shows the OK button and stops game time. Pressing OK raises a static event list, whose handlers
 * take over from there.
 */
#include "game/ui/gameplay/GTObjectiveControl.h"

#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTGameEconomy.h"
#include "game/core/GTSessionManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/ui/gameplay/TypeWriter.h"

std::string GTObjectiveControl::objectiveText(int level) {
  const int count = int(std::size(GTGameEconomy::ObjectiveTextsArr));
  // An index equal to count is refused too, since the last entry is count - 1. The empty result
  // makes the typing loop run zero times, so OK appears at once.
  if (level < 0 || level >= count) {
    eng::logWarning("GTObjectiveControl: level " + std::to_string(level) + " has no objective (levels 0 to " +
                    std::to_string(count - 1) + ")");
    return {};
  }
  return std::string(GTGameEconomy::ObjectiveTextsArr[level]);
}

void GTObjectiveControl::start() { startCoroutine(EffectTypeWriter(objectiveText(GTSessionManager::_selectedLvl))); }

void GTObjectiveControl::OKButtonClick() {
  // The report goes out before the level starts, so it precedes the level's own events.
  if (auto* analytics = ZKAnalyticsManager::Instance()) analytics->LogEvent("Objective_Ok_Btn_Clicked");
  if (!OnOKClicked.empty()) OnOKClicked.raise();
}

eng::Task GTObjectiveControl::EffectTypeWriter(std::string objectiveMsg) {
  std::string typed;
  // The position moves by whole characters, so a two-byte é is added in one step and never shown
  // half finished.
  for (size_t at = 0; at < objectiveMsg.size();) {
    const size_t n = characterLength(objectiveMsg, at);
    typed.append(objectiveMsg, at, n);
    at += n;
    if (eng::UiText* t = _ObjectiveTxt.get()) t->text = typed;
    if (eng::AudioSource* source = audioSource.get(); source && audioClip) source->playOneShot(audioClip);
    co_await eng::WaitForSecondsRealtime(kSecondsPerCharacter);
  }
  if (eng::UiButton* ok = okBtn.get()) ok->object().setActive(true);
  engine().setTimeScale(0);
}
