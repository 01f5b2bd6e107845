#pragma once
// Scripted moments of a level's characters, chosen by `Num`:
//  6  when state `_AnimationName` is 30% through, the dropped prop goes and the held one appears;
//  13 after 3 s the character fires "Hit", and 0.25 s later the held prop's own animation starts;
//  16 after 1.5 s the level-16 cut-scene switches from its first part to its second.
// Any other value only hides `levelProbs` and `footSteps`, which every variant does on creation.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {
class Animator;
}

class OnAnimation : public eng::Component {
 public:
  /// State awaited by variant 6.
  std::string _AnimationName;
  eng::Ref<eng::Object> downItem;
  eng::Ref<eng::Object> itemInHand;
  /// Hidden when created. Required.
  eng::Ref<eng::Object> levelProbs;
  /// Hidden when created. Required.
  eng::Ref<eng::Object> footSteps;
  /// Which behaviour runs: 6, 13, 16, or nothing.
  int32_t Num = 0;
  eng::Ref<eng::Object> cutscenelevel_16a;
  eng::Ref<eng::Object> cutscenelevel_16b;
  /// Set to the character's own state machine when it first runs.
  eng::Ref<eng::Animator> anim;

  void awake() override;
  void start() override;

 private:
  eng::Task DropAndHold();
  eng::Task HitAfterDelay();
  eng::Task SwitchCutScene16();
};
