#include "game/level/SwitchState.h"

#include "game/core/GTSessionManager.h"
#include "game/level/VELevelParameters.h"

namespace {
// From this level on each level brings its own character.
constexpr int kFirstLevelWithOwnCharacter = 11;

void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}
}  // namespace

void SwitchState::awake() {
  instance = this;
  // Read at scene load, before the runner's test-level override: the switch follows the menu's choice.
  const int level = GTSessionManager::_selectedLvl;
  if (level < kFirstLevelWithOwnCharacter) return;
  eng::Object* levels = all_levels.get();
  eng::Object* levelObject = levels ? levels->childAt(size_t(level)) : nullptr;
  if (VELevelParameters* params = levelObject ? levelObject->getComponent<VELevelParameters>() : nullptr)
    pCharacter = params->_character;
}

void SwitchState::enable(type player) {
  if (player != character) return;
  setActive(pCharacter, true);
  setActive(playerKit, true);
  setActive(mainCamera, true);
}

void SwitchState::disable(type player) {
  if (player != character) return;
  setActive(pCharacter, false);
  setActive(mainCamera, false);
  setActive(playerKit, false);
}
