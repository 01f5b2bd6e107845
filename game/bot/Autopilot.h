#pragma once
// The autopilot: a bot that plays the running level through the joystick, as a
// player would (see LevelBot).
#include <string>

namespace eng {
class Engine;
}

namespace game::bot {

/// Switches the level bot of `engine` on or off. On, it waits for a level to be played and drives
/// the player (and the car) to the level's goals; off, it lets go of the stick. False with `error`
/// when the engine has no navigation system to plan with.
bool setAutopilot(eng::Engine& engine, bool on, std::string& error);

/// Whether the bot of `engine` is on.
bool autopilotOn(const eng::Engine& engine);

}  // namespace game::bot
