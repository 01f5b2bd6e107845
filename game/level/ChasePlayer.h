#pragma once
// A guard who follows the player on the navigation mesh every frame and fails
// the level when the player enters its trigger volume.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng
class GTGamePlayManager;

class ChasePlayer : public eng::Component {
 public:
  /// The level runner whose level fails on contact. Required.
  eng::Ref<GTGamePlayManager> _GTGamePlayManager;
  /// The player character; once it is gone the guard walks on to the last place it aimed at.
  eng::Ref<eng::Object> target;

  void start() override;
  void update() override;
  void onTriggerEnter(eng::Collider& other) override;

 private:
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<eng::Animator> anim;
};
