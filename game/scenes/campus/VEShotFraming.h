#pragma once
// On a cut-scene's shot camera: keeps it on the near side of any wall between it and
// the people it films, the way the on-foot camera keeps out of walls, so a shot
// authored from the open yard still shows a scene in a corridor or a small room.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class VEShotFraming : public eng::Component {
 public:
  /// What the shot looks at.
  eng::Vec3 subject;
  /// Metres kept clear of a wall in the way.
  float margin = 0.35f;

  void awake() override;
  void lateUpdate() override;

 private:
  eng::Vec3 authored_;
};
