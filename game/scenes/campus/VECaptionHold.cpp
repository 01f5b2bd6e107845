#include "game/scenes/campus/VECaptionHold.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Visual.h"

void VECaptionHold::lateUpdate() {
  const bool hold = engine().timeScale() == 0;
  if (hold == held_) return;
  held_ = hold;
  // Inactive shots too: a shot switched on later must not bring its caption back over the dialog.
  for (eng::TextSign* s : object().getComponentsInChildren<eng::TextSign>(true)) s->setEnabled(!hold);
}
