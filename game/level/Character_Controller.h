#pragma once
// Walks the player character along its own facing and turns the facing towards
// a heading taken from the main camera, once per physics step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
class CharacterController;
}  // namespace eng

class Character_Controller : public eng::Component {
 public:
  /// The character's own state machine; its float "Speed" follows the stick (0..1).
  eng::Ref<eng::Animator> animator_;
  /// The character's own mover.
  eng::Ref<eng::CharacterController> controller_;
  /// Forward (+) / backward (-) input, -1..1, written by cnController.
  float inputMove = 0;
  /// Turn input, right (+) / left (-), -1..1, written by cnController.
  float inputRotate = 0;
  /// Speed factor: the step vector is scaled by smoothMove / 100. With both moves applied the
  /// character walks at about smoothMove / 100 m/s at full stick; 1 barely moves it.
  float smoothMove = 1;
  /// Authoring value; nothing reads it.
  float smoothRotate = 1;
  /// Whether the next step applies the mover's simple move (the one with gravity).
  bool simM = true;
  /// Whether each step applies the mover's direct move.
  bool M = true;

  /// The step vector of the last physics step, metres-ish (see smoothMove).
  eng::Vec3 lastStep() const { return vec; }

  void awake() override;
  void fixedUpdate() override;

 private:
  eng::Vec3 filter2;
  eng::Vec3 vec;
};
