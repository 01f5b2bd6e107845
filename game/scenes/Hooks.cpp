/*
 * Thin entry points that forward to the session's static level number, the sound manager's
 * builder, the autopilot and the alert popups, keeping no state of their own.
 */
#include "engine/core/Engine.h"
#include "game/bot/Autopilot.h"
#include "game/core/GameSounds.h"
#include "game/core/GTSessionManager.h"
#include "game/scenes/Scenes.h"
#include "sdk/alert/AlertPopup.h"

namespace game {

int selectedLevel() { return GTSessionManager::_selectedLvl; }

void selectLevel(int level) { GTSessionManager::_selectedLvl = level; }

void buildReplayServices(eng::Engine& engine) {
  engine.buildObjects([](eng::Engine& e) { buildSoundManager(e); });
}

bool setAutopilot(eng::Engine& engine, bool on, std::string& error) { return bot::setAutopilot(engine, on, error); }

// Writes `error` only when it returns false; on success the caller's string keeps its old text.
bool dismissAlert(eng::Engine& engine, std::string& error) {
  if (sdk::dismissTopAlert(engine)) return true;
  error = "no alert popup is up";
  return false;
}

}  // namespace game
