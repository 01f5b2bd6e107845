#pragma once
// The game's three scenes and what the program around the engine may ask of the game.
#include <cstdint>
#include <string>

namespace eng {
class Engine;
}

namespace game {

/// Registers the build list: "Splash" (0), "Menus" (1), "Gameplay" (2).
void registerScenes(eng::Engine& engine);

// Scene builders: our editor. Each creates the scene's objects in the engine.
void buildSplashScene(eng::Engine& engine);
void buildMenusScene(eng::Engine& engine);
void buildGameplayScene(eng::Engine& engine);
/// The service layer's objects, which live in the splash scene and persist.
void buildSplashServices(eng::Engine& engine);

/// The selected level of the run.
int selectedLevel();
/// Selects the 0-based level the gameplay scene plays next.
void selectLevel(int level);
/// What a replay has of the menus it skips: the sound manager they leave running.
void buildReplayServices(eng::Engine& engine);
/// Hash of the world's data (the campus); recordings carry it.
uint64_t worldContentHash();
/// Switches the level bot on or off; false with `error` when it cannot.
bool setAutopilot(eng::Engine& engine, bool on, std::string& error);
/// Presses OK on the alert popup that is up; false with `error` when none is.
bool dismissAlert(eng::Engine& engine, std::string& error);

}  // namespace game
