#pragma once
// A guard who walks once to a point on the navigation mesh.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

class GuardWalk : public eng::Component {
 public:
  /// Where to walk; its position is taken once, when the guard first runs. Required.
  eng::Ref<eng::Object> walkEndPoint;
  /// Walking speed, m/s.
  float speed = 1.5f;

  void start() override;
  void update() override;

 private:
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<eng::Animator> anim;
};
