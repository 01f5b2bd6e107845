/*
 * Types the rate-us question out in real time, then stops game time.
 */
#include "game/ui/gameplay/GTRateUS.h"

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "game/ui/gameplay/TypeWriter.h"

void GTRateUS::start() { startCoroutine(EffectTypeWriter(kQuestion)); }

eng::Task GTRateUS::EffectTypeWriter(std::string objectiveMsg) {
  for (size_t at = 0; at < objectiveMsg.size();) {
    const size_t n = characterLength(objectiveMsg, at);
    msg.append(objectiveMsg, at, n);
    at += n;
    if (eng::UiText* t = rateusText.get()) t->text = msg;
    co_await eng::WaitForSecondsRealtime(kSecondsPerCharacter);
  }
  // Reached only after the last character's wait: the 26 characters of kQuestion take about 1.3
  // seconds.
  engine().setTimeScale(0);
}
