#pragma once
// A headless engine with the real build list shape (Splash 0, Menus 1, Gameplay 2)
// whose gameplay scene holds only the gameplay interface, a loopback probe server
// so the connection watch stays quiet, and a recorded trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTSessionManager.h"
#include "game/scenes/GameplayInterface.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"
#include "tests/engine/net/TestServer.h"

namespace gameplaytest {

class GameplayUiFixture : public ::testing::Test {
 protected:
  // Declared before the engine so they outlive it: its pooled connections close, and
  // its last trace lines (requests cancelled on shutdown) arrive while it is destroyed.
  nettest::TestServer probe;
  std::vector<std::string> trace;
  std::vector<std::string> openedUrls;
  eng::Engine engine;
  eng::UiSystem* ui = nullptr;
  eng::NetSystem* net = nullptr;
  GTGamePlayUIManager* manager = nullptr;
  int gameplayLoads = 0;

  void SetUp() override {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) { trace.push_back(line); });
    probe.http().Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    probe.start();
    engine.app().info().probeUrl = probe.url("/");
    engine.app().setUrlOpener([this](const std::string& url) { openedUrls.push_back(url); });
    net = &engine.addSystem(std::make_unique<eng::NetSystem>(engine));
    engine.addSystem(std::make_unique<eng::AudioSystem>(engine, /*headless=*/true));
    ui = &engine.addSystem(std::make_unique<eng::UiSystem>(engine));
    GTSessionManager::_selectedLvl = 0;
    engine.registerScene("Splash", [](eng::Engine& e) { e.createObject("Splash"); });
    engine.registerScene("Menus", [](eng::Engine& e) { e.createObject("MainMenu"); });
    engine.registerScene("Gameplay", [this](eng::Engine& e) {
      addServices(e);
      manager = &game::buildGameplayInterface(e);
      ++gameplayLoads;
    });
  }

  /// Service objects a test wants in the gameplay scene (none by default).
  virtual void addServices(eng::Engine&) {}

  /// Loads the gameplay scene and runs its first frames: the objective dialog is up and typing.
  void enterGameplay(int level = 0) {
    GTSessionManager::_selectedLvl = level;
    engine.loadSceneByName("Gameplay");
    engine.runFrames(2);
  }

  /// Runs until the objective is typed and its OK button shows.
  void finishTyping() {
    for (int i = 0; i < 2000 && !active("ObjectiveOkBtn"); ++i) engine.tick();
    ASSERT_TRUE(active("ObjectiveOkBtn"));
  }

  /// Types the objective out and confirms it: the level is in play.
  void startPlaying(int level = 0) {
    enterGameplay(level);
    finishTyping();
    tap("ObjectiveOkBtn");
  }

  eng::Object* find(const std::string& name) const { return engine.findObjectByPath(name, true); }
  bool active(const std::string& name) const {
    eng::Object* o = find(name);
    return o && o->activeInHierarchy();
  }
  std::string textOf(const std::string& name) const {
    eng::Object* o = find(name);
    auto* t = o ? o->getComponent<eng::UiText>() : nullptr;
    return t ? t->text : "<no text " + name + ">";
  }

  /// A pointer click on the named button, which must be on top where it is.
  void tap(const std::string& name) {
    eng::UiButton* b = ui->findButton(name);
    ASSERT_NE(b, nullptr) << "no active button " << name;
    ASSERT_EQ(ui->tap(*b), "") << name;
  }

  size_t traced(const std::string& part) const {
    size_t n = 0;
    for (const auto& l : trace) n += l.find(part) != std::string::npos;
    return n;
  }
  /// Index of the first trace line containing `part`, or -1.
  long firstTraced(const std::string& part) const {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].find(part) != std::string::npos) return long(i);
    return -1;
  }
};

}  // namespace gameplaytest
