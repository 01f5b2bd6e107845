#pragma once
// What the player heads for now in the running level, in the order a level is
// played: the car point while on foot (when the level has one), then, riding,
// the player point (when there is one), and the destination last. The autopilot
// steers to it and the guidance points at it, so both read it from here.
namespace eng {
class Object;
}
class VELevelParameters;

struct LevelGoal {
  /// The character on foot or the car being driven; null when neither is in play.
  eng::Object* mover = nullptr;
  /// The first active trigger of that kind below the level; null when there is none.
  eng::Object* goal = nullptr;
  bool riding = false;
};

/// The current goal of `level` (nothing while its object is inactive).
LevelGoal currentLevelGoal(VELevelParameters& level);
