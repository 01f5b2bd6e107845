#include "game/ui/menus/GTSplash.h"

#include "engine/core/Engine.h"
#include "game/core/GTConstants.h"

void GTSplash::start() { startCoroutine(loadFirstScene()); }

eng::Task GTSplash::loadFirstScene() {
  co_await eng::WaitForSeconds(kIconDelaySeconds);
  if (auto* icon = loadingIcon.get()) icon->setActive(true);
  co_await eng::WaitForSeconds(kMenusDelaySeconds - kIconDelaySeconds);
  // Assets are shared pointers: what only the splash held goes with its objects
  // when the scene is replaced, so there is nothing to release by hand first.
  // A plain load: the splash has nothing left to show while the menus build.
  engine().loadSceneByName(GTConstants::SceneNames::MENUS);
}
