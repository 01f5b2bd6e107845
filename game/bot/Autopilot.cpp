#include "game/bot/Autopilot.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "game/bot/LevelBot.h"

namespace game::bot {

bool setAutopilot(eng::Engine& engine, bool on, std::string& error) {
  LevelBot* bot = engine.system<LevelBot>();
  if (!bot) {
    if (!on) return true;
    if (!engine.system<eng::NavSystem>()) {
      error = "the autopilot plans on the navigation mesh, and this run has no navigation system";
      return false;
    }
    // After the navigation and physics systems, so each step it reads where things ended up.
    bot = &engine.addSystem(std::make_unique<LevelBot>(engine));
  }
  bot->setOn(on);
  engine.log().info(on ? "autopilot on" : "autopilot off");
  return true;
}

bool autopilotOn(const eng::Engine& engine) {
  const LevelBot* bot = engine.system<LevelBot>();
  return bot && bot->on();
}

}  // namespace game::bot
