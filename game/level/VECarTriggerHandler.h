#pragma once
// On the car: reports reaching the destination (each time the car enters it),
// and hands back to the character at a "PlayerPoint".
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

/// No arguments: the car entered the destination of the running level.
using CarReachedDestn = eng::EventList<>;

class VECarTriggerHandler : public eng::Component {
 public:
  /// The player-point marker, hidden once the car has handed back to the character.
  eng::Ref<eng::Object> playerPoint;
  /// Raised inside the physics step that reports the destination; the level runner subscribes.
  static inline CarReachedDestn onCarReached;

  void onTriggerEnter(eng::Collider& other) override;
};
