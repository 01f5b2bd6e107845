#pragma once
// On the car: while the player rides, keeps the hidden on-foot character at the
// driver's door, so that a hand-back shows the character beside the car rather
// than where it got in, and shows the car's "Driver" (see cast::addCarBody) at
// the wheel dressed as that character.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class VECarSeat : public eng::Component {
 public:
  /// Metres to the car's left where the character stands when it gets out.
  float doorOffset = 2.2f;

  void awake() override;
  void fixedUpdate() override;

 private:
  eng::Ref<eng::Object> driver_;
};
