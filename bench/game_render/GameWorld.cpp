#include "bench/game_render/GameWorld.h"

#include "engine/audio/Audio.h"
#include "engine/core/AppInfo.h"
#include "engine/core/Visual.h"
#include "engine/nav/Navigation.h"
#include "engine/net/NetSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTSessionManager.h"
#include "game/scenes/Scenes.h"

namespace bench {

namespace {

// Typing the longest objective takes about 6 s of the game's real time.
constexpr int kMaxFramesToObjective = 60 * 15;
// The follow camera eases in behind the character after the level starts.
constexpr int kSettleFrames = 90;

}  // namespace

GameWorld::GameWorld(const std::string& probeUrl) : engine(std::make_unique<eng::VirtualClock>()) {
  engine.log().setEcho(false);
  std::string error;
  eng::AppInfo info;
  // A missing file keeps the defaults, which serve as well for drawing.
  (void)eng::loadAppInfo(std::string(SM_SOURCE_DIR) + "/assets/app.json", info, error);
  info.probeUrl = probeUrl;
  engine.app().info() = info;
  engine.app().setResourceDir(std::string(SM_SOURCE_DIR) + "/assets/resources");
  // The same systems, in the same order, as the executable.
  engine.addSystem(std::make_unique<eng::NetSystem>(engine));
  engine.addSystem(std::make_unique<eng::AudioSystem>(engine, /*headless=*/true));
  engine.addSystem(std::make_unique<eng::NavSystem>(engine));
  engine.addSystem(std::make_unique<eng::PhysicsSystem>(engine));
  ui = &engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  ui->setScreenSize(1280, 720);
  game::registerScenes(engine);
  engine.registerScene("BenchEmpty", [](eng::Engine& e) {
    eng::Object& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 1.7f, -38});
    cam.addComponent<eng::Camera>();
  });
}

bool GameWorld::openDisplay(std::string& error) {
  eng::DisplaySettings settings;
  settings.offscreen = true;
  settings.vsync = false;
  display = eng::Display::create(engine, settings, error);
  if (!display) return false;
#if defined(__SANITIZE_ADDRESS__)
  // As the game does in leak-checking builds: an unloaded GL driver's allocations are unattributable.
  eng::Display::holdDriverUntilExit();
#endif
  eng::UiSystem* u = ui;
  display->renderer()->setUiSource([u](int w, int h) { return u->buildDrawList(w, h); });
  return true;
}

void GameWorld::frame() {
  if (display) display->pumpEvents();
  engine.tick();
  if (display) {
    display->present();
    // Off-screen, the swap does not wait for the frame, and a software rasteriser may drop a
    // queued frame that the next one clears: waiting here counts every frame's whole work.
    if (eng::Renderer* r = display->renderer()) r->finish();
  }
}

bool GameWorld::startLevel(int level, std::string& error) {
  GTSessionManager::_selectedLvl = level;
  engine.loadSceneByName("Gameplay");
  frame();
  eng::UiButton* ok = nullptr;
  for (int i = 0; i < kMaxFramesToObjective && !ok; ++i) {
    frame();
    ok = ui->findButton("ObjectiveOkBtn");
  }
  if (!ok) {
    error = "level " + std::to_string(level) + ": the objective's OK button never showed";
    return false;
  }
  std::string why = ui->tap(*ok);
  if (!why.empty()) {
    error = "level " + std::to_string(level) + ": cannot tap OK: " + why;
    return false;
  }
  for (int i = 0; i < kSettleFrames; ++i) frame();
  if (!engine.findObjectByPath("MainUI")) {
    error = "level " + std::to_string(level) + ": the in-play display did not show";
    return false;
  }
  return true;
}

void GameWorld::loadEmpty() {
  engine.loadSceneByName("BenchEmpty");
  frame();
}

}  // namespace bench
