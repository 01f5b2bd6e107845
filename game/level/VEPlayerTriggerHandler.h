#pragma once
// On the player character: reports reaching the destination, and hands the
// player over to the car at a "CarPoint".
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

/// No arguments: the destination of the running level was reached on foot.
using PlayerReachedDestn = eng::EventList<>;

class VEPlayerTriggerHandler : public eng::Component {
 public:
  /// The car-point marker, hidden once the character has got into the car.
  eng::Ref<eng::Object> carPoint;
  /// Raised inside the physics step that reports the destination; the level runner subscribes.
  static inline PlayerReachedDestn onPlayerRached;

  void onTriggerEnter(eng::Collider& other) override;
};
