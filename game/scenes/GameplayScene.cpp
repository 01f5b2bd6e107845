// The gameplay scene: the in-level interface first (the level runner refers to its
// screens), then the campus and its level objects from assets/campus.json.
#include <fstream>
#include <sstream>

#include "engine/core/Engine.h"
#include "game/hud/MissionTracker.h"
#include "game/replay/GhostRun.h"
#include "game/replay/RunRecorder.h"
#include "game/scenes/campus/CampusData.h"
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
  // Every run is recorded; a replay's marks are checked against the recording it plays.
  auto& recorder = e.createObject("RunRecorder").addComponent<replay::RunRecorder>();
  recorder.screens = ui;
  eng::Object* hudObject = e.findObjectByPath("MissionHUD", true);
  hud::MissionTracker* tracker = hudObject ? hudObject->getComponent<hud::MissionTracker>() : nullptr;
  recorder.tracker = tracker;
  recorder.contentHash = worldContentHash();
  // The best run of the level, raced beside the player.
  if (tracker) replay::makeGhostRun(e, *tracker, worldContentHash()).player = e.findObjectByPath("Player", true);
}

uint64_t worldContentHash() {
  static const uint64_t hash = [] {
    std::ifstream in(campus::defaultCampusPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return replay::contentHashOf(bytes.str());
  }();
  return hash;
}

}  // namespace game
