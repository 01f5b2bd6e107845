#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace game {

int selectedLevel() { return 0; }

bool setAutopilot(eng::Engine&, bool, std::string& error) {
  error = "autopilot is not available in this build yet";
  return false;
}

bool dismissAlert(eng::Engine&, std::string& error) {
  error = "no alert popup is up";
  return false;
}

}  // namespace game
