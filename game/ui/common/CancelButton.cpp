#include "game/ui/common/CancelButton.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

void CancelButton::update() {
  if (!engine().input().getButtonDown("Cancel")) return;
  const eng::UiSystem* ui = engine().system<eng::UiSystem>();
  for (const std::string& name : buttonNames) {
    eng::Object* o = engine().findObjectByPath(name);  // active objects only
    eng::UiButton* b = o ? o->getComponent<eng::UiButton>() : nullptr;
    // A dialog over the button (the level-failed one over the pause button) keeps back from it,
    // as it keeps a finger from it.
    if (b && b->interactable && b->isActiveAndEnabled() && (!ui || ui->reach(*b).empty())) {
      b->click();
      return;
    }
  }
}
