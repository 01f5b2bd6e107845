#pragma once
// A character who walks back and forth between its first two walking points.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {
class Animator;
class NavMeshAgent;
}  // namespace eng

class RandomWalk : public eng::Component {
 public:
  /// At least two. The character starts on the first and aims at the second; later ones are
  /// never aimed at, because the index steps 1 -> 0 -> 1.
  std::vector<eng::Ref<eng::Object>> walkingPoints;
  /// Walking speed, m/s.
  float speed = 1.5f;

  /// Steps the aimed-at point: from 0 to 1, from any other index down by one.
  void setDestinationIndex();
  /// Index of the walking point aimed at.
  int32_t currentIndex() const { return index; }

  void start() override;
  void update() override;

 private:
  eng::Ref<eng::NavMeshAgent> agent;
  eng::Ref<eng::Animator> anim;
  int32_t index = 1;
};
