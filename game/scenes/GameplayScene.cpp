// Placeholder until the gameplay scene lands.
#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace game {

void buildGameplayScene(eng::Engine& e) { e.createObject("Gameplay"); }

}  // namespace game
