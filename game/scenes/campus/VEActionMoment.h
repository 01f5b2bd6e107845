#pragma once
// The moment an action lands: once the character's own state `state` is `at` of the
// way through, `hide` goes and `show` appears (the light goes out as the switch is
// pressed). Acts once.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class VEActionMoment : public eng::Component {
 public:
  std::string state;
  /// Normalised time in `state`.
  float at = 0.5f;
  eng::Ref<eng::Object> hide, show;

  void update() override;

 private:
  bool done_ = false;
};
