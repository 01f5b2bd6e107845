#pragma once
// The gameplay scene of one campus level, built as the game builds it (interface, navigation,
// physics), for the benchmark programs and the tests that play the levels headless. Class-wide
// state of the level scripts is reset first, so levels can be loaded one after another in one
// process.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/Autopilot.h"
#include "game/core/GTSessionManager.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/SwitchState.h"
#include "game/level/VELevelParameters.h"
#include "game/scenes/GameplayInterface.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/CampusLevels.h"

namespace bench {

inline void loadLevelScene(eng::Engine& engine, int level, const game::campus::CampusData& campus) {
  GTSessionManager::_selectedLvl = level;
  game::forgetClassWideLevelState();
  engine.log().setEcho(false);
  engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  eng::NavSystem& nav = engine.addSystem(std::make_unique<eng::NavSystem>(engine));
  engine.addSystem(std::make_unique<eng::PhysicsSystem>(engine));
  engine.buildObjects([&](eng::Engine& e) { game::buildCampusLevels(e, game::buildGameplayInterface(e), campus); });
  nav.rebuild();
}

inline bool isActive(eng::Engine& e, const char* name) {
  eng::Object* o = e.findObjectByPath(name, true);
  return o && o->activeInHierarchy();
}

/// Taps the objective's OK once it has typed out and hands the character to the autopilot;
/// false when either fails.
inline bool startAutopilot(eng::Engine& engine) {
  engine.runFor(8);
  eng::Object* ok = engine.findObjectByPath("ObjectiveOkBtn");
  std::string error;
  return ok && ok->getComponent<eng::UiButton>()->click() && game::bot::setAutopilot(engine, true, error);
}

/// The level has ended, won or lost.
inline bool levelOver(eng::Engine& engine) {
  return isActive(engine, "LevelCompleteScreen") || isActive(engine, "LevelFailScreen");
}

/// The level's end screens, found once, so that asking every frame whether the level is over
/// costs the loop that measures the frames nothing.
class LevelEnd {
 public:
  explicit LevelEnd(eng::Engine& engine)
      : complete_(engine.findObjectByPath("LevelCompleteScreen", true)),
        fail_(engine.findObjectByPath("LevelFailScreen", true)) {}
  bool found() const { return complete_ && fail_; }
  bool won() const { return shown(complete_); }
  bool over() const { return won() || shown(fail_); }

 private:
  static bool shown(const eng::Ref<eng::Object>& screen) {
    const eng::Object* o = screen.get();
    return o && o->activeInHierarchy();
  }
  eng::Ref<eng::Object> complete_, fail_;
};

}  // namespace bench
