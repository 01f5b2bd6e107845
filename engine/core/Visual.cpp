#include "engine/core/Visual.h"

#include "engine/core/Engine.h"

namespace eng {

Camera* Camera::main() {
  Engine* e = Engine::active();
  if (!e) return nullptr;
  for (Camera* c : e->findObjectsOfType<Camera>())
    if (c->enabled() && c->object().compareTag("MainCamera")) return c;
  return nullptr;
}

}  // namespace eng
