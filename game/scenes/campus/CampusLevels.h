#pragma once
// The gameplay scene's level content built from the campus data: the campus,
// the default character, the school bag, the on-foot camera rig, the
// character/car switch, the 20 level objects (inactive) and the level runner.
//
// Objects a script may look for: "Environment", "Player", "FootCameraRig/MainCamera",
// "SchoolBag", "GameplayManager", "SwitchState", "AllLevels/Level_<n>" and, below a level,
// "Destination", "PlayerPos", "PlayerFootpoints", "CarFootpoints", "CarPoint", "PlayerPoint",
// "Car", "Car/CarCamera", "CutScene", "LevelProps", "ChasingGuard", "Character_<n>" (from level 11).
namespace eng {
class Engine;
}
class GTGamePlayUIManager;

namespace game {

namespace campus {
struct CampusData;
}

/// Builds the level content from assets/campus.json (defaultCampusPath()) and wires the runner to
/// `ui`. A campus file that cannot be read is logged as an error and leaves only the ground and
/// the runner, whose levels then cannot start.
void buildCampusLevels(eng::Engine& e, GTGamePlayUIManager& ui);

/// The same from data already read.
void buildCampusLevels(eng::Engine& e, GTGamePlayUIManager& ui, const campus::CampusData& data);

}  // namespace game
