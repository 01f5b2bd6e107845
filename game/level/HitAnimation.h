#pragma once
// Swaps two props at the moment of a punch: once the character's "ElbowPunch"
// state is 30% through, `item1` disappears and `item2` appears. Acts once.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {
class Animator;
}

class HitAnimation : public eng::Component {
 public:
  /// Hidden at the hit.
  eng::Ref<eng::Object> item1;
  /// Shown at the hit.
  eng::Ref<eng::Object> item2;
  /// Replaced by the character's own state machine when it first runs.
  eng::Ref<eng::Animator> anim;

  void start() override;

 private:
  eng::Task SwapAtHit();
};
