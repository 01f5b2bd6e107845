#include "game/scenes/campus/VEShotSequence.h"

#include "engine/core/Engine.h"

void VEShotSequence::start() {
  for (auto& o : clearOnStart)
    if (eng::Object* obj = o.get()) obj->setActive(false);
  show(0);
  startCoroutine(Play());
}

void VEShotSequence::show(size_t shot) {
  // The new camera goes on before the old one goes off, so no frame is left without a view.
  for (size_t i = 0; i < cameras.size(); ++i)
    if (eng::Object* c = cameras[i].get(); c && i == shot) c->setActive(true);
  for (size_t i = 0; i < shots.size(); ++i)
    if (eng::Object* s = shots[i].get()) s->setActive(i == shot);
  for (size_t i = 0; i < cameras.size(); ++i)
    if (eng::Object* c = cameras[i].get(); c && i != shot) c->setActive(false);
}

eng::Task VEShotSequence::Play() {
  for (size_t i = 0; i + 1 < cameras.size(); ++i) {
    co_await eng::WaitForSeconds(i < shotSeconds.size() ? shotSeconds[i] : 1.5f);
    show(i + 1);
  }
}
