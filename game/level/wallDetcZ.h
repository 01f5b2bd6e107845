#pragma once
// Keeps a camera behind its parent without passing through walls: it slides
// towards the point `distance` behind the parent along its own backward axis,
// or towards the first wall on the layers of `lineOfSightMask` before that.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"

class wallDetcZ : public eng::Component {
 public:
  /// Authoring value; nothing reads it.
  eng::Vec3 pivot{0, 0, -2};
  /// Metres behind the parent when nothing is in the way.
  float distance = 5;
  /// Layers that block the view; empty means nothing does.
  eng::LayerMask lineOfSightMask = 0;
  /// Share of the way to the goal covered per second.
  float smooth = 10;

  void start() override;
  void lateUpdate() override;

 private:
  eng::Ref<eng::Object> target;
};
