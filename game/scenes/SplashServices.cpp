#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace game {

void buildSplashServices(eng::Engine&) {}

}  // namespace game
