/*
 * Plays four shots in a row by switching pairs of objects, a camera and its content. The start
 * sets up shot 1, then a coroutine waits and cuts from each pair to the next.
 */
#include "game/level/CutScene17.h"

namespace {
// An unset reference is skipped, so a shot may lack its camera or its content.
void setActive(const eng::Ref<eng::Object>& o, bool active) {
  if (eng::Object* obj = o.get()) obj->setActive(active);
}

// New shot on before the old one goes off, so no frame is left without a camera.
void cut(const eng::Ref<eng::Object>& fromCamera, const eng::Ref<eng::Object>& fromShot,
         const eng::Ref<eng::Object>& toCamera, const eng::Ref<eng::Object>& toShot) {
  setActive(toCamera, true);
  setActive(toShot, true);
  setActive(fromCamera, false);
  setActive(fromShot, false);
}
}  // namespace

void CutScene17::start() {
  // All eight objects are set, so shot 1 opens alone however the scene was saved.
  setActive(cutScene_1, true);
  setActive(cutScene_2, false);
  setActive(cutScene_3, false);
  setActive(cutScene_4, false);
  setActive(camera_1, true);
  setActive(camera_2, false);
  setActive(camera_3, false);
  setActive(camera_4, false);
  startCoroutine(PlayShots());
}

eng::Task CutScene17::PlayShots() {
  co_await eng::WaitForSeconds(1.5);
  cut(camera_1, cutScene_1, camera_2, cutScene_2);
  co_await eng::WaitForSeconds(1);
  cut(camera_2, cutScene_2, camera_3, cutScene_3);
  co_await eng::WaitForSeconds(2);
  cut(camera_3, cutScene_3, camera_4, cutScene_4);
}
