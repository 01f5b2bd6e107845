#pragma once
// Hands the on-screen joystick's axes to the Character_Controller beside it, as the two
// inputs that make the walk face the way the stick points on the screen.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class Character_Controller;

class cnController : public eng::Component {
 public:
  /// The (turn, forward) inputs for the stick at (`horizontal`, `vertical`), each -1..1: at a
  /// full push the walk faces the view's heading turned by the stick's own angle.
  static eng::Vec2 walkInputs(float horizontal, float vertical);

  void start() override;
  void fixedUpdate() override;

 private:
  eng::Ref<Character_Controller> cc;
};
