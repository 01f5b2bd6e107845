#pragma once
// Keeps `distance` behind its target along world -Z (whichever way the target
// faces) and eases its height towards the target's height plus `height`.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class smoothFollowPosition : public eng::Component {
 public:
  /// What to follow; without one the rig stands still.
  eng::Ref<eng::Object> target;
  /// Metres behind the target along world -Z.
  float distance = 10;
  /// Metres above the target.
  float height = 5;
  /// Share of the height difference closed per second; 0 keeps the height fixed.
  float heightDamping = 0;

  eng::Object* target_() const { return target.get(); }

  void start() override;
  void lateUpdate() override;
};
