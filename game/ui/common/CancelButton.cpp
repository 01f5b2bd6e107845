/*
 * Turns a Cancel press into one click on the first usable button in buttonNames.
 */
#include "game/ui/common/CancelButton.h"

#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"

void CancelButton::update() {
  if (!engine().input().getButtonDown("Cancel")) return;
  for (const std::string& name : buttonNames) {
    eng::Object* o = engine().findObjectByPath(name);  // active objects only
    eng::UiButton* b = o ? o->getComponent<eng::UiButton>() : nullptr;
    if (b && b->interactable && b->isActiveAndEnabled()) {
      b->click();
      // The click may bring up a later listed button, which the same press must not click.
      return;
    }
  }
}
