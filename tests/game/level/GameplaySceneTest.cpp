// The gameplay scene as the game builds it (interface and levels), played through:
// the objective confirmed with its button, then the stick held as a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/scenes/GameplayInterface.h"
#include "game/scenes/GameplayLevels.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

using namespace eng;

namespace {

// Each test gets a fresh engine from load(), which must run first: the helpers below use that
// engine and the running level's parameters.
class GameplaySceneTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> engine;
  bool reachedByCar = false;

  void load(int level) {
    // The level choice and the class-wide instance and event lists outlive an engine, so they are
    // set or emptied before the new scene is built. Otherwise handlers from an earlier test could
    // still be called.
    GTSessionManager::_selectedLvl = level;
    VELevelParameters::instance.reset();
    GTGamePlayUIManager::OnStartGame.clear();
    VEPlayerTriggerHandler::onPlayerRached.clear();
    VECarTriggerHandler::onCarReached.clear();
    reachedByCar = false;
    engine = std::make_unique<Engine>();
    engine->log().setEcho(false);
    engine->addSystem(std::make_unique<UiSystem>(*engine));
    engine->addSystem(std::make_unique<PhysicsSystem>(*engine));
    NavSystem& nav = engine->addSystem(std::make_unique<NavSystem>(*engine));
    engine->buildObjects([](Engine& e) { game::buildLevelPlay(e, game::buildGameplayInterface(e)); });
    nav.rebuild();
    // Added after the list was cleared above, or the clearing would remove it too. The flag it
    // sets ends the loop in steer().
    VECarTriggerHandler::onCarReached.add(HandlerKey{this, {}}, [this] { reachedByCar = true; });
    // The objective types itself out in real time, then waits for OK.
    engine->runFor(12);
    UiButton* ok = button("ObjectiveOkBtn");
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ok->click());
    engine->tick();
    // steer() stops as soon as the time scale is zero, so the game has to be running again before
    // a test holds the stick.
    ASSERT_FLOAT_EQ(engine->timeScale(), 1);
  }
  UiButton* button(const char* name) {
    Object* o = engine->findObjectByPath(name);
    return o ? o->getComponent<UiButton>() : nullptr;
  }
  // Needs the object and its parents to be active. A missing object also gives false, so a false
  // result does not tell hidden from absent.
  bool active(const char* name) {
    Object* o = engine->findObjectByPath(name);
    return o && o->activeInHierarchy();
  }
  /// Holds the stick so that `mover` heads for the running level's destination (the yaw error
  /// steers), for at most `seconds` or until the destination has been reached.
  void steer(Object& mover, double seconds) {
    Object* dest = VELevelParameters::instance->object().findChild("Destination");
    ASSERT_NE(dest, nullptr);
    const Vec3 goal = dest->position();
    // Time is counted in ticks of 1/60 s, so 15 seconds is at most 900 ticks. A paused game, a
    // hidden destination or the car's arrival ends the drive early.
    for (double t = 0; t < seconds && engine->timeScale() > 0 && dest->activeSelf() && !reachedByCar; t += 1.0 / 60) {
      Vec3 d = goal - mover.position();
      // Yaw 0 faces +Z, hence x before z: a goal at equal x and z gives 45 degrees.
      float want = std::atan2(d.x, d.z) * kRadToDeg;
      float err = deltaAngle(mover.eulerAngles().y, want);
      // Steering grows with the error up to full lock at 30 degrees: an error of 15 gives 0.5, one
      // of 45 gives 1.5, clamped to 1.
      engine->input().setAxis("Horizontal", InputSource::Script, clamp(err / 30, -1, 1));
      engine->input().setAxis("Vertical", InputSource::Script, 1);
      engine->tick();
    }
    // Lets go of the stick, which would otherwise stay held while the test runs on.
    engine->input().clearSource(InputSource::Script);
  }
};

TEST_F(GameplaySceneTest, WalkingLevelZeroToTheAdmissionDeskCompletesIt) {
  load(0);
  Object* player = engine->findObjectByPath("Player");
  ASSERT_TRUE(player && player->activeInHierarchy());
  ASSERT_NE(Camera::main(), nullptr);
  steer(*player, 15);
  // The complete screen does not have to be up at the moment of arrival; this leaves time for it
  // to appear.
  engine->runFor(1.5);
  EXPECT_TRUE(active("LevelCompleteScreen"));
  EXPECT_EQ(engine->prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), 1);
  EXPECT_EQ(GTSessionManager::_selectedLvl, 1);
}

TEST_F(GameplaySceneTest, LevelThreeIsWalkedToTheCarAndDrivenOutOfTheGate) {
  load(3);
  Object* player = engine->findObjectByPath("Player");
  Object* car = engine->findObjectByPath("Level_3/Car");
  ASSERT_TRUE(player && car);
  engine->input().setAxis("Horizontal", InputSource::Script, 1);  // the car point is to the right
  engine->runFor(3);
  engine->input().clearSource(InputSource::Script);
  // Fatal on purpose of order: the drive below only makes sense once the player has been swapped
  // for the car.
  ASSERT_FALSE(player->activeSelf()) << "got into the car";
  EXPECT_FALSE(active("FootCameraRig"));
  EXPECT_TRUE(active("Level_3/CarFootpoints"));
  EXPECT_TRUE(active("Car/CarCamera"));
  steer(*car, 20);
  engine->runFor(1.5);
  EXPECT_TRUE(active("LevelCompleteScreen"));
  EXPECT_EQ(GTSessionManager::_selectedLvl, 4);
}

TEST_F(GameplaySceneTest, StandingStillInTheLastLevelTheGuardCatchesThePlayer) {
  load(19);
  // This level brings its own character, so the switch must hold that one and not the default
  // player.
  Object* own = VELevelParameters::instance->_character.get();
  ASSERT_TRUE(own && own->activeInHierarchy());
  EXPECT_EQ(SwitchState::instance->pCharacter.get(), own);
  // No input is given, so only the guard can end the level. Failing must leave the selected level
  // at 19.
  engine->runFor(15);
  EXPECT_TRUE(active("LevelFailScreen"));
  EXPECT_FALSE(active("LevelCompleteScreen"));
  EXPECT_EQ(GTSessionManager::_selectedLvl, 19);
}

TEST_F(GameplaySceneTest, CutSceneLevelShowsItsShotsBeforeTheDialog) {
  load(4);
  Object* player = engine->findObjectByPath("Player");
  steer(*player, 20);
  EXPECT_TRUE(active("Level_4/CutScene"));
  EXPECT_FALSE(active("GameplayUI/MainUI")) << "the interface steps aside for the cut-scene";
  // Gives the shots time to run before the dialog; the fourth one must still be showing once the
  // complete screen is up.
  engine->runFor(5.5);
  EXPECT_TRUE(active("LevelCompleteScreen"));
  EXPECT_TRUE(active("Shot_4"));
}

}  // namespace
