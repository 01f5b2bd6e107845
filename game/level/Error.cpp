/*
 * Enables the OnAnimation of the referenced character at start if it is off; a missing character
 * or component only logs a warning.
 */
#include "game/level/Error.h"

#include "engine/core/Engine.h"
#include "game/level/OnAnimation.h"

void Error::start() {
  eng::Object* girl = Girl.get();
  OnAnimation* moment = girl ? girl->getComponent<OnAnimation>() : nullptr;
  if (!moment) {
    engine().log().warning("Error on " + object().path() + " has no Girl with an OnAnimation");
    return;
  }
  if (!moment->enabled()) moment->setEnabled(true);
}
