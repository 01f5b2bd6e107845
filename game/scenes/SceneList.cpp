#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace game {

void registerScenes(eng::Engine& engine) {
  engine.registerScene("Splash", buildSplashScene);
  engine.registerScene("Menus", buildMenusScene);
  engine.registerScene("Gameplay", buildGameplayScene);
}

}  // namespace game
