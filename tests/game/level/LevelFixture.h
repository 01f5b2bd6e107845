#pragma once
// A tiny gameplay scene for the level tests: the real interface controller with
// the screens the runner touches, the runner, 20 level objects (level i starts at
// (i, 0, 0); every destination is 12 m up +Z at the origin's x),
// the default character with its camera rig and kit, and the switch. Class-wide
// state (selected level, descriptors, event lists) is reset for every test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTSessionManager.h"
#include "game/level/GTGamePlayManager.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

class LevelFixture : public ::testing::Test {
 protected:
  static constexpr int kLevels = 20;

  std::unique_ptr<eng::Engine> enginePtr;
  std::vector<std::string> lines;

  GTGamePlayUIManager* ui = nullptr;
  eng::Object *uiRoot = nullptr, *mainUI = nullptr, *failScreen = nullptr, *completeScreen = nullptr,
              *nextButton = nullptr, *rateUs = nullptr;
  eng::UiText* timerText = nullptr;
  GTGamePlayManager* runner = nullptr;
  std::vector<game::LevelObject> levels;
  eng::Object *allLevels = nullptr, *player = nullptr, *bag = nullptr, *environment = nullptr, *rig = nullptr,
              *kit = nullptr;
  eng::Camera* camera = nullptr;
  SwitchState* sw = nullptr;

  void SetUp() override { fresh(); }

  eng::Engine& engine() { return *enginePtr; }

  /// Drops the previous scene's engine and class-wide state; the next build starts clean.
  void fresh() {
    enginePtr.reset();
    GTSessionManager::_selectedLvl = 0;
    game::forgetClassWideLevelState();
    lines.clear();
    enginePtr = std::make_unique<eng::Engine>();
    engine().addSystem(std::make_unique<eng::PhysicsSystem>(engine()));
    engine().log().setEcho(false);
    engine().trace().setListener([this](const std::string& l) { lines.push_back(l); });
  }

  /// Builds the scene for `selectedLevel` (the switch reads it when created); `extra` adds to it.
  void build(int selectedLevel = 0, const std::function<void(eng::Engine&)>& extra = {}) {
    GTSessionManager::_selectedLvl = selectedLevel;
    levels.clear();
    engine().buildObjects([&](eng::Engine& e) {
      uiRoot = &e.createObject("GameplayUI");
      ui = &uiRoot->addComponent<GTGamePlayUIManager>();
      mainUI = &e.createObject("MainUI", uiRoot);
      timerText = &mainUI->addComponent<eng::UiText>();
      failScreen = &e.createObject("LevelFail", uiRoot);
      completeScreen = &e.createObject("LevelComplete", uiRoot);
      eng::Object& panel = e.createObject("Panel", completeScreen);
      e.createObject("Replay", &panel);
      nextButton = &e.createObject("Next", &panel);
      rateUs = &e.createObject("RateUs", uiRoot);
      for (eng::Object* o : {mainUI, failScreen, completeScreen, rateUs}) o->setActive(false);
      ui->_mainUI = mainUI;
      ui->_LevelFailScreen = failScreen;
      ui->_LevelCompltScreen = completeScreen;
      ui->_RateUsScreen = rateUs;
      ui->_timerText = timerText;

      environment = &e.createObject("Environment");
      game::makeStaticBox(e, environment, "Ground", {0, -0.25f, 0}, {80, 0.5f, 80}, {});
      environment->setActive(false);
      bag = &e.createObject("SchoolBag");

      game::PlayerCharacterSettings s;
      s.position = {0, 0, -3};
      player = &game::makeDefaultCharacter(e, s);
      rig = &game::makeFootCameraRig(e, *player);
      rig->setActive(false);
      camera = rig->getComponentInChildren<eng::Camera>(true);
      kit = &e.createObject("PlayerKit");
      kit->setActive(false);

      allLevels = &e.createObject("AllLevels");
      runner = &e.createObject("GameplayManager").addComponent<GTGamePlayManager>();
      for (int i = 0; i < kLevels; ++i) {
        levels.push_back(game::makeLevelObject(e, *allLevels, i, {float(i), 0, 0}, 0, {0, 0, 12}, "Goal"));
        runner->_levelsParms.push_back(levels.back().root);
      }
      for (int i = 11; i < kLevels; ++i) {
        eng::Object& c = e.createObject("Character_" + std::to_string(i), levels[size_t(i)].root);
        c.setTag("Player");
        c.addComponent<eng::BoxCollider>();
        c.setActive(false);
        levels[size_t(i)].params->_character = c;
      }
      runner->_gpUIManager = ui;
      runner->_TPPlayer = player;
      runner->schoolBag = bag;
      runner->environment = environment;

      sw = &e.createObject("SwitchState").addComponent<SwitchState>();
      sw->mainCamera = rig;
      sw->playerKit = kit;
      sw->all_levels = allLevels;
      sw->pCharacter = player;
      if (extra) extra(e);
    });
    engine().tick();  // first runs: the switch shows the character
  }

  /// The objective confirmed: the level starts.
  void startLevel() { GTGamePlayUIManager::OnStartGame.raise(); }

  /// Builds and starts `level`.
  void play(int level, const std::function<void(eng::Engine&)>& extra = {}) {
    build(level, extra);
    startLevel();
  }

  eng::Collider& colliderOf(eng::Object& o) { return *o.getComponent<eng::Collider>(); }
  eng::Object& destination(int level) { return *levels[size_t(level)].destination; }

  bool logged(const std::string& text) const {
    const std::string needle = "\"text\":\"" + text + "\"";
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != l.npos; });
  }
};
