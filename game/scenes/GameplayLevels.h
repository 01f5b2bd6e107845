#pragma once
// The gameplay scene's level content: campus, player, cameras and the 20 level objects.

namespace eng {
class Engine;
}
class GTGamePlayUIManager;

namespace game {

/// Builds the campus, the default character, the on-foot camera rig, the character/car switch,
/// the school bag, the 20 level objects (inactive) and the level runner wired to `ui`.
void buildLevelPlay(eng::Engine& e, GTGamePlayUIManager& ui);

}  // namespace game
