#pragma once
// The gameplay scene's interface: the in-play display and the level dialogs.
namespace eng {
class Engine;
}
class GTGamePlayUIManager;

namespace game {

/// Builds the interface canvas "GameplayUI" with its screen controller, the objective, pause,
/// level complete, level failed and rate-us dialogs, the loading cover, the in-play display
/// (pause and info buttons, time display, joystick) and the info panel. Returns the controller.
GTGamePlayUIManager& buildGameplayInterface(eng::Engine& e);

}  // namespace game
