// The level bot: its stick against the real movement rule, and every level of the
// real campus played through by it to the level-complete dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Visual.h"
#include "game/bot/Autopilot.h"
#include "game/bot/LevelBot.h"
#include "game/core/GTConstants.h"
#include "game/level/CarDriveControl.h"
#include "game/level/LevelAuthoring.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;

namespace {

// The bot's thumb on a real character on open ground, under a camera turned `cameraYaw` in the
// world below a parent turned the other way: it walks the character towards `wantedYaw` from
// what the camera shows, whichever quarter that lies in.
TEST(FootPilot, WalksTheCharacterTowardsTheWantedHeadingUnderAnyCamera) {
  struct Case {
    float cameraYaw, wantedYaw;
  };
  // Ahead, both sides, straight left, behind.
  const Case cases[] = {{0, 0}, {0, 30}, {0, -45}, {0, -90}, {0, 135}, {0, -160}, {0, 180}, {90, 0}, {200, 10}};
  for (const Case& c : cases) {
    Engine engine;
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<PhysicsSystem>(engine));
    Object* player = nullptr;
    engine.buildObjects([&](Engine& e) {
      game::makeStaticBox(e, nullptr, "Ground", {0, -0.25f, 0}, {200, 0.5f, 200}, {});
      player = &game::makePlayerCharacter(e, nullptr, "Player", {});
      // The movement takes the camera's own yaw; a parent that never turns makes it the world's.
      Object& anchor = e.createObject("Anchor");
      Object& cam = e.createObject("MainCamera", &anchor);
      cam.setTag("MainCamera");
      cam.setLocalRotation(Quat::euler(12, c.cameraYaw, 0));
      cam.addComponent<Camera>();
    });
    game::bot::FootPilot pilot;
    const Vec3 from = player->position();
    Vec3 last = from;
    for (int frame = 0; frame < 120; ++frame) {
      const Vec3 f = Camera::main()->object().forward();
      const Vec2 stick = pilot.steer(std::atan2(f.x, f.z) * kRadToDeg, c.wantedYaw, player->position() - last,
                                     frame ? 1 / 60.0f : 0);
      last = player->position();
      engine.input().setAxis("Horizontal", InputSource::Bot, stick.x);
      engine.input().setAxis("Vertical", InputSource::Bot, stick.y);
      engine.tick();
    }
    const Vec3 moved = player->position() - from;
    const float heading = std::atan2(moved.x, moved.z) * kRadToDeg;
    SCOPED_TRACE("camera " + std::to_string(c.cameraYaw) + ", wanted " + std::to_string(c.wantedYaw));
    EXPECT_GT(std::hypot(moved.x, moved.z), 4) << "the push walks at full speed";
    EXPECT_LT(std::fabs(deltaAngle(player->eulerAngles().y, c.wantedYaw)), 4) << "ends up facing the way";
    EXPECT_LT(std::fabs(deltaAngle(heading, c.wantedYaw)), 15) << "walked that way";
  }
}

// Controls that walk the character somewhere else than the camera shows are not hidden: the bot
// leans its push only a little, so the walk stays wrong.
TEST(FootPilot, CannotMakeUpForAHeadingThatPointsElsewhere) {
  game::bot::FootPilot pilot;
  Vec2 stick;
  // The character is seen to walk 90 degrees right of where the pilot pushes, step after step.
  for (int i = 0; i < 600; ++i) {
    stick = pilot.steer(0, 0, {0.1f, 0, 0}, 1 / 60.0f);
  }
  const float pushed = std::atan2(stick.x, stick.y) * kRadToDeg;
  EXPECT_NEAR(pushed, -game::bot::FootPilot::kMaxLean, 0.5f);
}

TEST(Autopilot, NeedsTheNavigationSystemAndLetsGoOfTheStickWhenOff) {
  Engine engine;
  engine.log().setEcho(false);
  std::string error;
  EXPECT_FALSE(game::bot::setAutopilot(engine, true, error));
  EXPECT_NE(error.find("navigation"), std::string::npos);
  EXPECT_TRUE(game::bot::setAutopilot(engine, false, error)) << "switching off what never ran is fine";

  engine.addSystem(std::make_unique<NavSystem>(engine));
  ASSERT_TRUE(game::bot::setAutopilot(engine, true, error));
  EXPECT_TRUE(game::bot::autopilotOn(engine));
  engine.input().setAxis("Vertical", InputSource::Bot, 1);
  ASSERT_TRUE(game::bot::setAutopilot(engine, false, error));
  EXPECT_FALSE(game::bot::autopilotOn(engine));
  EXPECT_EQ(engine.input().getAxis("Vertical"), 0);
}

// Nose to a wall with its goal off to the side, the bot backs off turning the car's nose towards
// the goal (reversing mirrors the steering), not away from it.
TEST(Autopilot, BacksOffAWallTurningTowardsItsGoal) {
  Engine engine;
  engine.log().setEcho(false);
  GTSessionManager::_selectedLvl = 0;
  engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  engine.addSystem(std::make_unique<NavSystem>(engine));  // no mesh: the bot heads straight for the goal
  Object* car = nullptr;
  Object* goal = nullptr;
  engine.buildObjects([&](Engine& e) {
    game::makeStaticBox(e, nullptr, "Ground", {0, -0.25f, 0}, {200, 0.5f, 200}, {});
    // A long wall just ahead of the car's nose, the goal well off to the right beyond its end.
    game::makeStaticBox(e, nullptr, "Wall", {0, 1, 2.45f}, {20, 2, 0.5f}, {});
    Object& level = e.createObject("Level");
    level.addComponent<VELevelParameters>();
    car = &game::makeCar(e, &level, {0, 0, 0}, 0);
    goal = &e.createObject("Destination", &level);
    goal->setTag(GTConstants::kTagDestination);
    goal->setPosition({14, 0, 5});
    Object& onFoot = e.createObject("OnFoot");
    e.createObject("Switch").addComponent<SwitchState>().pCharacter = onFoot;
  });
  engine.tick();
  SwitchState::instance->pCharacter->setActive(false);  // in the car
  std::string error;
  ASSERT_TRUE(game::bot::setAutopilot(engine, true, error)) << error;
  auto errorToGoal = [&] {
    const Vec3 at = car->position(), to = goal->position();
    return deltaAngle(car->eulerAngles().y, std::atan2(to.x - at.x, to.z - at.z) * kRadToDeg);
  };
  float before = 0, after = 0;
  int reversals = 0;
  bool backing = false;
  for (int frame = 0; frame < 60 * 15 && reversals < 2; ++frame) {
    engine.tick();
    const bool nowBacking = engine.input().getAxis("Vertical") < 0;
    if (nowBacking && !backing) before = errorToGoal();
    if (!nowBacking && backing) {
      after = errorToGoal();
      ++reversals;
      SCOPED_TRACE("backing off " + std::to_string(reversals));
      EXPECT_LT(std::fabs(after), std::fabs(before) - 5) << "from " << before << " to " << after << " degrees";
    }
    backing = nowBacking;
  }
  EXPECT_GE(reversals, 1) << "the car never got stuck at the wall";
}

class AutopilotLevel : public CampusFixture, public ::testing::WithParamInterface<int> {};

// Game seconds each level may take from the objective's OK to the level-complete dialog: the walk
// at about 4 m/s (or the drive) with room to spare, plus the 1 s pause or the cut-scene.
constexpr double kLevelBoundSeconds[20] = {15, 25, 30, 30, 40, 20, 25, 35, 30, 35,
                                           30, 45, 35, 30, 30, 35, 35, 40, 40, 45};

TEST_P(AutopilotLevel, PlaysTheLevelToItsCompletion) {
  const int level = GetParam();
  load(level, /*unlocked=*/level);
  std::string error;
  ASSERT_TRUE(game::bot::setAutopilot(*engine, true, error)) << error;
  Object& root = levelObject();
  Object* carPoint = root.findChild("CarPoint");
  Object* playerPoint = root.findChild("PlayerPoint");
  int ridingFrames = 0, carCameraFrames = 0;
  float getOutDistance = -1;  // from the car, when the car handed back
  bool wasRiding = false;
  const double start = engine->time().time;
  while (!active("LevelCompleteScreen") && !active("LevelFailScreen") &&
         engine->time().time - start < kLevelBoundSeconds[level]) {
    engine->tick();
    CarDriveControl* car = root.getComponentInChildren<CarDriveControl>();
    const bool riding = car && car->riding();
    if (riding) {
      ++ridingFrames;
      carCameraFrames += root.findChild("Car/CarCamera")->activeInHierarchy();
      EXPECT_FALSE(active("FootCameraRig"));
    }
    if (wasRiding && !riding)
      getOutDistance = distance(SwitchState::instance->pCharacter->position(), car->object().position());
    wasRiding = riding;
  }
  ASSERT_TRUE(active("LevelCompleteScreen")) << "level " << level << " not completed in " << kLevelBoundSeconds[level]
                                             << " s; the bot was heading for "
                                             << (game::bot::autopilotOn(*engine) ? "its goal" : "nothing");
  EXPECT_EQ(engine->prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), level + 1);
  EXPECT_EQ(GTSessionManager::_selectedLvl, level + 1);
  if (carPoint) {
    EXPECT_GT(ridingFrames, 60) << "the level is played by car";
    // The car's own control switches its camera on in the physics step after the switch.
    EXPECT_GE(carCameraFrames, ridingFrames - 1) << "the car's camera shows the ride";
  }
  if (playerPoint) {
    Object* onFoot = SwitchState::instance->pCharacter.get();
    ASSERT_NE(onFoot, nullptr);
    EXPECT_TRUE(onFoot->activeInHierarchy()) << "handed back to the character";
    EXPECT_GE(getOutDistance, 0) << "handed back during the level";
    EXPECT_LT(getOutDistance, 3.5f) << "got out beside the car, not where it got in";
  }
}

INSTANTIATE_TEST_SUITE_P(Campus, AutopilotLevel, ::testing::Range(0, 20),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

// In the car the stick forward drives the way the car's camera looks: on each car level the bot
// takes the player to the car, lets go, and a second of full throttle follows.
class CarControls : public CampusFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CarControls, ThrottleDrivesTheWayTheCarCameraLooks) {
  load(GetParam(), GetParam());
  std::string error;
  ASSERT_TRUE(game::bot::setAutopilot(*engine, true, error)) << error;
  CarDriveControl* car = levelObject().getComponentInChildren<CarDriveControl>();
  ASSERT_NE(car, nullptr);
  for (int i = 0; i < 60 * 20 && !car->riding(); ++i) engine->tick();
  ASSERT_TRUE(car->riding());
  ASSERT_TRUE(game::bot::setAutopilot(*engine, false, error));
  engine->runFor(1.5f);  // at rest, the camera settled behind
  const Vec3 from = car->object().position();
  const Vec3 look = car->carCamera->forward();
  engine->input().setAxis("Vertical", InputSource::Script, 1);
  engine->runFor(1);
  const Vec3 moved = car->object().position() - from;
  EXPECT_GT(std::hypot(moved.x, moved.z), 2.5f);
  EXPECT_GT((moved.x * look.x + moved.z * look.z) / (std::hypot(moved.x, moved.z) * std::hypot(look.x, look.z)), 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Campus, CarControls, ::testing::Values(3, 7, 12),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

// The last level as a person plays it: the stick held at full push all the way, pointed at the
// way on as the camera shows it (the view itself is never turned).
TEST_F(CampusFixture, TheLastLevelIsWonHoldingTheStickTowardsTheWayOn) {
  load(19);
  NavSystem* nav = engine->system<NavSystem>();
  ASSERT_NE(nav, nullptr);
  Object* player = SwitchState::instance->pCharacter.get();
  Object* goal = levelObject().findChild("Destination");
  ASSERT_TRUE(player && goal);
  std::vector<Vec3> path;
  const double start = engine->time().time;
  while (!active("LevelCompleteScreen") && !active("LevelFailScreen") && engine->time().time - start < 40) {
    path.clear();
    Vec3 towards = goal->position();
    if (nav->findPath(player->position(), goal->position(), path))
      for (const Vec3& corner : path)
        if (std::hypot(corner.x - player->position().x, corner.z - player->position().z) > 1.5f) {
          towards = corner;
          break;
        }
    const Vec3 look = Camera::main()->object().forward();
    const float seen = std::atan2(look.x, look.z) * kRadToDeg;
    const float wanted = std::atan2(towards.x - player->position().x, towards.z - player->position().z) * kRadToDeg;
    const float onScreen = deltaAngle(seen, wanted) * kDegToRad;
    engine->input().setAxis("Horizontal", InputSource::Script, std::sin(onScreen));
    engine->input().setAxis("Vertical", InputSource::Script, std::cos(onScreen));
    engine->tick();
  }
  EXPECT_TRUE(active("LevelCompleteScreen")) << "caught or lost after " << engine->time().time - start << " s at "
                                             << player->position().x << ", " << player->position().z;
}

TEST_F(CampusFixture, WithoutTheBotTheChasingGuardCatchesThePlayerInTheLastLevel) {
  load(19);
  engine->runFor(20);
  EXPECT_TRUE(active("LevelFailScreen"));
  EXPECT_FALSE(active("LevelCompleteScreen"));
  EXPECT_EQ(engine->prefs().getInt(GTConstants::kKEYMaxUnlockedLvl), 0);
}

}  // namespace
