#pragma once
// Prepares or inspects the colliders below its object:
//  def           when created: every collider below becomes a trigger, losing its rigid body and joint;
//  setColliders  when it first runs: every mesh renderer below without a collider gets a mesh collider
//                (or, if that fails, moves under the child "ziddi"); logs how many had none;
//  testTraverser when it first runs: logs the direct children, the mesh renderers below and the
//                active objects of the hierarchy (itself included), one number a line.
// "Below" means on its object and on the active objects under it.
#include <cstdint>

#include "engine/core/Component.h"

class traverseALL : public eng::Component {
 public:
  enum class types_ : int32_t { def = 0, setColliders = 1, testTraverser = 2 };

  types_ whatDoYouWantToDo = types_::def;

  void awake() override;
  void start() override;

 private:
  void MakeTriggers();
  void AddMissingColliders();
  void ReportCounts();
};
