/*
 * Each late update multiplies one more fixed turn onto the object's rotation.
 */
#include "game/level/rotate.h"

#include "engine/core/Object.h"

void rotate::lateUpdate() {
  object().setRotation(eng::Quat::euler(XSpeed, YSpeed, ZSpeed) * object().rotation());
}
