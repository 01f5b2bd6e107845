#pragma once
// Copies the on-screen joystick's axes into the Character_Controller beside it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class Character_Controller;

class cnController : public eng::Component {
 public:
  void start() override;
  void fixedUpdate() override;

 private:
  eng::Ref<Character_Controller> cc;
};
