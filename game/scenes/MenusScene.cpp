// Placeholder until the menus land.
#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace game {

void buildMenusScene(eng::Engine& e) { e.createObject("MainMenu"); }

}  // namespace game
