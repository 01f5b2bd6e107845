#pragma once
// Hands control between the character on foot and the car: shows or hides the
// on-foot character together with its camera rig and its kit.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class SwitchState : public eng::Component {
 public:
  /// Who is meant; only `character` has objects of its own to show and hide.
  enum type : int32_t { car = 0, character = 1 };

  /// The on-foot camera rig.
  eng::Ref<eng::Object> mainCamera;
  /// Shown and hidden together with the character.
  eng::Ref<eng::Object> playerKit;
  /// Parent of the level objects; child i is level i's (same order as the runner's list).
  eng::Ref<eng::Object> all_levels;
  /// The scene's switch, set when it is created.
  static inline eng::Ref<SwitchState> instance;
  /// The on-foot character: the scene's default one, or for levels 11 and above the level's own.
  eng::Ref<eng::Object> pCharacter;

  /// Shows the character, its kit and its camera (in that order); `car` changes nothing.
  void enable(type player);
  /// Hides the character, its camera and its kit (in that order); `car` changes nothing.
  void disable(type player);

  void awake() override;
  void start() override { enable(character); }
};
