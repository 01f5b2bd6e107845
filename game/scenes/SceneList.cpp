#include "engine/core/Engine.h"
#include "game/core/PlayerSettings.h"
#include "game/hud/NoticeBoard.h"
#include "game/scenes/Scenes.h"
#include "game/ui/menus/GTSettings.h"

namespace game {

void registerScenes(eng::Engine& engine) {
  // The graphics quality the player chose last time is the one the program starts at.
  GTSettings::ApplyStoredQuality(engine);
  // The player's volumes and look settings hold from the first scene on.
  PlayerSettings::install(engine);
  engine.registerScene("Splash", buildSplashScene);
  engine.registerScene("Menus", buildMenusScene);
  engine.registerScene("Gameplay", buildGameplayScene);
  // Notices about failures outside the game (a page that would not open) show over any scene.
  hud::installNoticeBoard(engine);
}

}  // namespace game
