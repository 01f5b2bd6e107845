#include "engine/core/Engine.h"
#include "game/core/GTSessionManager.h"
#include "game/scenes/Scenes.h"
#include "sdk/alert/AlertPopup.h"

namespace game {

int selectedLevel() { return GTSessionManager::_selectedLvl; }

bool setAutopilot(eng::Engine&, bool, std::string& error) {
  error = "autopilot is not available in this build yet";
  return false;
}

bool dismissAlert(eng::Engine& engine, std::string& error) {
  if (sdk::dismissTopAlert(engine)) return true;
  error = "no alert popup is up";
  return false;
}

}  // namespace game
