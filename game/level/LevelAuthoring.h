#pragma once
// Authoring helpers for level content built in code: the pieces the gameplay
// scene builder (and the level tests) put together. Each returns the object it
// made so the caller can wire references between them.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Visual.h"

class GTGamePlayManager;
class VELevelParameters;

namespace game {

/// Physics layer of walls, floors and buildings: what blocks the on-foot camera's view.
inline constexpr int kWallLayer = 8;
/// Physics layer of the solids lower than a person (parked cars, hedges, furniture, benches):
/// they block the on-foot camera too, which sees over them in all but a low look.
inline constexpr int kLowSolidLayer = 9;

/// Forgets what the level scripts keep class-wide (the switch's and the level descriptor's single
/// instances, the start and destination event lists), so that a new gameplay scene in the same
/// process starts clean: tests and benchmarks load scene after scene.
void forgetClassWideLevelState();

/// "Idle" <-> "Walk" on the float `speedParameter` ("Speed" for the player, "speed" for others).
eng::AnimatorControllerPtr makeWalkAnimatorController(const std::string& speedParameter);

/// A static box that blocks (collider on kWallLayer) and shows: `centre` and full `size` in metres.
eng::Object& makeStaticBox(eng::Engine& e, eng::Object* parent, std::string name, eng::Vec3 centre, eng::Vec3 size,
                           eng::Color color);

/// A trigger volume tagged `tag` at floor point `position`, `size` metres, with a translucent marker.
eng::Object& makeTriggerMarker(eng::Engine& e, eng::Object* parent, std::string name, const std::string& tag,
                               eng::Vec3 position, eng::Vec3 size, eng::Color color);

/// Looks of a character.
struct CharacterLook {
  eng::Color shirt = eng::Color::rgb(40, 90, 200);
  eng::Color legs = eng::Color::rgb(40, 40, 60);
  bool feminine = false;
};

/// Settings of a player character.
struct PlayerCharacterSettings {
  eng::Vec3 position;
  /// Facing, degrees about +Y.
  float yaw = 0;
  /// Character_Controller::smoothMove. 400 walks at about 4 m/s at full stick.
  float smoothMove = 400;
  CharacterLook look;
};

/// A player character tagged "Player": mover, cnController, Character_Controller,
/// VEPlayerTriggerHandler, Animator ("Idle"/"Walk" on "Speed") and a Humanoid. Active.
eng::Object& makePlayerCharacter(eng::Engine& e, eng::Object* parent, std::string name,
                                 const PlayerCharacterSettings& settings);

/// The scene's default character: a player character, inactive at load (the switch shows it).
eng::Object& makeDefaultCharacter(eng::Engine& e, const PlayerCharacterSettings& settings);

/// One level object and what the runner needs of it.
struct LevelObject {
  eng::Object* root = nullptr;
  VELevelParameters* params = nullptr;
  /// The "Destination" trigger.
  eng::Object* destination = nullptr;
};

/// Level `index`: an inactive child "Level_<index>" of `allLevels` with a VELevelParameters,
/// a start placement "PlayerPos" (`start`, facing `startYaw`) and a destination trigger at
/// `destination`, labelled `label`.
LevelObject makeLevelObject(eng::Engine& e, eng::Object& allLevels, int index, eng::Vec3 start, float startYaw,
                            eng::Vec3 destination, const std::string& label);

/// The on-foot camera rig: an anchor "FootCameraRig" at `target`'s head whose world yaw stays 0,
/// and below it the camera "MainCamera" (tagged "MainCamera") with a VEOrbitCamera that follows
/// behind the character, orbits with the look axes and keeps walls out of the view.
eng::Object& makeFootCameraRig(eng::Engine& e, eng::Object& target);
/// Points a rig made by makeFootCameraRig at another character.
void aimFootCameraRig(eng::Object& rig, eng::Object& target);

/// A car the player can ride: a mover, VECarTriggerHandler, a CarDriveControl and its chase
/// camera "CarCamera" (a VEChaseCamera), all below `parent`, at `position` facing `yaw`.
eng::Object& makeCar(eng::Engine& e, eng::Object* parent, eng::Vec3 position, float yaw);

/// A chasing guard below `parent` that follows `target` at `speed` m/s and fails `runner`'s level.
eng::Object& makeChasingGuard(eng::Engine& e, eng::Object* parent, eng::Vec3 position, eng::Object& target,
                              ::GTGamePlayManager& runner, float speed);

/// A walker below `parent` going back and forth between `a` and `b` at `speed` m/s.
eng::Object& makeRandomWalker(eng::Engine& e, eng::Object* parent, std::string name, eng::Vec3 a, eng::Vec3 b,
                              float speed, const CharacterLook& look);

/// An inactive four-shot cut-scene below `parent`, its shots and cameras around `focus` (on the
/// ground between the two people), placed relative to `yawDegrees`, the way from one to the other.
eng::Object& makeCutScene(eng::Engine& e, eng::Object* parent, std::string name, eng::Vec3 focus, float yawDegrees,
                          const std::string& caption);

}  // namespace game
