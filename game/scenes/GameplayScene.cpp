// The gameplay scene: the in-level interface first (the level runner refers to its
// screens), then the campus with its level objects.
#include "engine/core/Engine.h"
#include "game/scenes/GameplayInterface.h"
#include "game/scenes/GameplayLevels.h"
#include "game/scenes/Scenes.h"

namespace game {

void buildGameplayScene(eng::Engine& e) {
  GTGamePlayUIManager& ui = buildGameplayInterface(e);
  buildLevelPlay(e, ui);
}

}  // namespace game
