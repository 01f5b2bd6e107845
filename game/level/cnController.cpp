#include "game/level/cnController.h"

#include "engine/core/Engine.h"
#include "game/level/Character_Controller.h"

void cnController::start() { cc = object().getComponent<Character_Controller>(); }

void cnController::fixedUpdate() {
  Character_Controller* c = cc.get();
  if (!c) return;
  // The joystick, the keyboard and scripts all feed these two axes.
  c->inputRotate = engine().input().getAxis("Horizontal");
  c->inputMove = engine().input().getAxis("Vertical");
}
