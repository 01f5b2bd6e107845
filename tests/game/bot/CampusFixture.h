#pragma once
// The gameplay scene as the game builds it, from the real campus file: the
// interface and the campus levels, with the navigation, physics and interface
// systems in the app's order. Class-wide state is reset for every load.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/scenes/GameplayInterface.h"
#include "game/scenes/campus/CampusLevels.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

class CampusFixture : public ::testing::Test {
 protected:
  std::unique_ptr<eng::Engine> engine;

  /// Builds the gameplay scene for `level`, with levels up to `unlocked` stored as unlocked, and
  /// confirms its objective: the level is running.
  void load(int level, int unlocked = 0) {
    GTSessionManager::_selectedLvl = level;
    game::forgetClassWideLevelState();
    engine.reset();
    engine = std::make_unique<eng::Engine>();
    engine->log().setEcho(false);
    engine->prefs().setInt(GTConstants::kKEYMaxUnlockedLvl, unlocked);
    engine->addSystem(std::make_unique<eng::UiSystem>(*engine));
    eng::NavSystem& nav = engine->addSystem(std::make_unique<eng::NavSystem>(*engine));
    engine->addSystem(std::make_unique<eng::PhysicsSystem>(*engine));
    engine->buildObjects([](eng::Engine& e) { game::buildCampusLevels(e, game::buildGameplayInterface(e)); });
    nav.rebuild();
    engine->runFor(12);  // the objective types itself out in real time
    eng::Object* ok = engine->findObjectByPath("ObjectiveOkBtn");
    ASSERT_TRUE(ok && ok->activeInHierarchy());
    ASSERT_TRUE(ok->getComponent<eng::UiButton>()->click());
    engine->tick();
    ASSERT_FLOAT_EQ(engine->timeScale(), 1);
  }

  bool active(const char* name) const {
    eng::Object* o = engine->findObjectByPath(name, true);
    return o && o->activeInHierarchy();
  }
  eng::Object& levelObject() const { return VELevelParameters::instance->object(); }
};
