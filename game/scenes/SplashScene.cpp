// Placeholder until the splash screen lands: waits, then opens the menus.
#include "engine/core/Engine.h"
#include "game/scenes/Scenes.h"

namespace game {

namespace {
struct PlaceholderSplash : eng::Component {
  void start() override { startCoroutine(run()); }
  eng::Task run() {
    co_await eng::WaitForSeconds(5);
    engine().loadSceneByName("Menus");
  }
};
}  // namespace

void buildSplashScene(eng::Engine& e) {
  buildSplashServices(e);
  e.createObject("Splash").addComponent<PlaceholderSplash>();
}

}  // namespace game
