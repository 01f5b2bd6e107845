// The gameplay scene: the in-level interface first (the level runner refers to its
// screens), then the campus and its level objects from assets/campus.json.
#include "engine/core/Engine.h"
#include "game/scenes/GameplayInterface.h"
#include "game/scenes/campus/CampusLevels.h"
#include "game/scenes/Scenes.h"
#include "game/sound/WorldSounds.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"
#include "game/hud/NoticeBoard.h"
#include "game/ui/menus/PlayQuality.h"

namespace game {

void buildGameplayScene(eng::Engine& e) {
  GTGamePlayUIManager& ui = buildGameplayInterface(e);
  buildCampusLevels(e, ui);
  // Footsteps, the car and the guards' whistles, heard where they happen.
  e.createObject("WorldSounds").addComponent<GTWorldSounds>();
  // A machine that cannot keep play smooth gets the light picture.
  auto& quality = e.createObject("PlayQuality").addComponent<GTPlayQuality>();
  quality.playDisplay = ui._mainUI;
  quality.notify = [&e](const std::string& text) {
    if (auto* board = e.system<game::hud::NoticeBoard>()) board->show(text);
  };
}

}  // namespace game
