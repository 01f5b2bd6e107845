// The car as the player drives it: steering that takes a moment and comes back, turns that
// widen with speed, braking before reversing, walls and posts it slides past instead of
// stopping on, and a chase camera that lags, looks into turns and keeps walls out of the view.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"
#include "game/core/GTSessionManager.h"
#include "game/level/CarDriveControl.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/SwitchState.h"
#include "game/level/VEChaseCamera.h"

using namespace eng;

namespace {

class CarDriveTest : public ::testing::Test {
 protected:
  Engine engine;
  PhysicsSystem& physics = engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  Object *car = nullptr, *cam = nullptr, *onFoot = nullptr;
  CarDriveControl* drive = nullptr;

  // A car at the origin facing +Z, ridden (the on-foot character hidden), on open ground.
  void build(const std::function<void(Engine&)>& extra = {}) {
    engine.log().setEcho(false);
    GTSessionManager::_selectedLvl = 0;
    engine.buildObjects([&](Engine& e) {
      game::makeStaticBox(e, nullptr, "Ground", {0, -0.25f, 0}, {400, 0.5f, 400}, {});
      car = &game::makeCar(e, nullptr, {0, 0, 0}, 0);
      cam = car->findChild("CarCamera");
      drive = car->getComponent<CarDriveControl>();
      drive->topSpeed = 10;
      onFoot = &e.createObject("OnFoot");
      e.createObject("Switch").addComponent<SwitchState>().pCharacter = *onFoot;
      if (extra) extra(e);
    });
    engine.tick();
    onFoot->setActive(false);  // in the car
    engine.tick();
  }
  void hold(float steer, float throttle) {
    engine.input().setAxis("Horizontal", InputSource::Script, steer);
    engine.input().setAxis("Vertical", InputSource::Script, throttle);
  }
  float yaw() const { return car->eulerAngles().y; }
};

TEST_F(CarDriveTest, WheelsTakeAboutAFifthOfASecondToHalfLockAndComeBackWhenLetGo) {
  build();
  hold(0, 1);
  engine.runFor(2);
  hold(1, 1);
  engine.runFor(0.2f);
  EXPECT_NEAR(drive->steering(), 0.5f, 0.08f);
  engine.runFor(0.25f);
  EXPECT_FLOAT_EQ(drive->steering(), 1) << "full lock in about 0.4 s";
  hold(0, 1);
  engine.runFor(0.3f);
  EXPECT_EQ(drive->steering(), 0) << "straight again when let go";
}

// A tap of the stick at speed nudges the car instead of throwing it round; turns widen with
// speed, and the car does not turn on the spot.
TEST_F(CarDriveTest, TurnsWidenWithSpeedAndATapOnlyNudgesTheCar) {
  build();
  EXPECT_EQ(drive->fullLockYawRate(0), 0);
  EXPECT_GT(drive->fullLockYawRate(10), 30);
  EXPECT_LT(drive->fullLockYawRate(10), 75);
  EXPECT_GT(drive->fullLockYawRate(10) / 10, 0) << "still turns at top speed";
  const float radiusSlow = 3 / (drive->fullLockYawRate(3) * kDegToRad);
  const float radiusFast = 10 / (drive->fullLockYawRate(10) * kDegToRad);
  EXPECT_GT(radiusFast, 1.8f * radiusSlow);

  hold(0, 1);
  engine.runFor(3);
  EXPECT_NEAR(drive->speed(), 10, 0.1f);
  const float before = yaw();
  hold(-1, 1);
  engine.runFor(0.3f);
  hold(0, 1);
  engine.runFor(0.5f);
  const float turned = deltaAngle(before, yaw());
  EXPECT_LT(turned, -3) << "a tap of left turns left";
  EXPECT_GT(turned, -20) << "but only a little";
}

TEST_F(CarDriveTest, TheStickBackBrakesFirstThenReverses) {
  build();
  hold(0, 1);
  engine.runFor(3);
  const float z = car->position().z;
  hold(0, -1);
  engine.runFor(0.4f);
  EXPECT_GT(drive->speed(), 0) << "still rolling forward while braking";
  EXPECT_GT(car->position().z, z);
  engine.runFor(2.5f);
  EXPECT_NEAR(drive->speed(), -drive->reverseSpeed, 0.1f) << "then backing up";
  hold(0, 0);
  engine.runFor(2);
  EXPECT_EQ(drive->speed(), 0) << "let go, it rolls to a stop";
}

// Backing up, the wheels turned right swing the nose left and the tail right, as in any car;
// going forwards they turn it right. Both ways the car curves towards the side its tail or nose
// is steered to.
TEST_F(CarDriveTest, SteeringIsMirroredWhileReversing) {
  const struct {
    const char* what;
    float steer, throttle;
    bool yawGrows, endsRight;
  } cases[] = {
      {"forwards, right", 1, 1, true, true},
      {"forwards, left", -1, 1, false, false},
      {"backing, right", 1, -1, false, true},
      {"backing, left", -1, -1, true, false},
  };
  build();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hold(0, 0);
    for (int i = 0; i < 600 && (drive->speed() != 0 || drive->steering() != 0); ++i) engine.tick();
    car->setPosition({0, 0, 0});
    car->setRotation({});
    engine.tick();
    hold(0, c.throttle);
    engine.runFor(2.5f);  // rolling straight, backing up at full speed for the reversing cases
    ASSERT_EQ(drive->speed() > 0, c.throttle > 0);
    const float before = yaw();
    const float x = car->position().x;
    hold(c.steer, c.throttle);
    engine.runFor(1);
    const float turned = deltaAngle(before, yaw());
    EXPECT_GT(std::fabs(turned), 10);
    EXPECT_EQ(turned > 0, c.yawGrows) << "turned " << turned;
    EXPECT_EQ(car->position().x > x, c.endsRight) << "moved sideways " << car->position().x - x;
  }
}

// A long wall met at a glancing angle, and a post met a little off its centre: the car keeps
// going along the one and round the other.
TEST_F(CarDriveTest, ScrapesAlongWallsAndPastPostsInsteadOfStoppingDead) {
  build([&](Engine& e) {
    game::makeStaticBox(e, nullptr, "Wall", {4, 1.5f, 40}, {1, 3, 80}, {});
    game::makeStaticBox(e, nullptr, "Post", {-41.2f, 1.5f, 15}, {1, 3, 1}, {});
  });
  car->setRotation(Quat::euler(0, 20, 0));  // towards the wall at x = 3.5
  hold(0, 1);
  engine.runFor(4);
  EXPECT_LT(car->position().x, 3.5f) << "not through the wall";
  EXPECT_GT(drive->speed(), 7) << "still going, along the wall";
  EXPECT_LT(std::fabs(deltaAngle(yaw(), 0)), 8) << "turned along it";

  // A post 1.2 m left of the car's line, in the way of its left front corner.
  car->setPosition({-40, 0, 0});
  car->setRotation(Quat::identity());
  hold(0, 0);
  engine.runFor(3);
  hold(0, 1);
  engine.runFor(3);
  EXPECT_GT(car->position().z, 17) << "round the post";
  EXPECT_GT(drive->speed(), 5);
}

TEST_F(CarDriveTest, ChaseCameraLagsIntoTurnsLooksAheadAndKeepsWallsOut) {
  build();
  auto behind = [&] {
    const Vec3 d = car->position() - cam->position();
    return deltaAngle(std::atan2(d.x, d.z) * kRadToDeg, yaw());
  };
  EXPECT_NEAR(behind(), 0, 1) << "behind the car when the ride starts";
  EXPECT_GT(cam->position().y, 2);
  hold(1, 1);
  engine.runFor(1.5f);
  EXPECT_GT(behind(), 3) << "swinging round after the car, not bolted to it";
  const Vec3 f = cam->forward();
  const Vec3 d = car->position() - cam->position();
  EXPECT_GT(deltaAngle(std::atan2(d.x, d.z) * kRadToDeg, std::atan2(f.x, f.z) * kRadToDeg), 2)
      << "looking a little into the right-hand turn";
  hold(0, 0);
  engine.runFor(4);
  EXPECT_NEAR(behind(), 0, 1) << "settled behind again";

  // Backed up to a wall: the camera comes in front of it.
  Object& wall = game::makeStaticBox(engine, nullptr, "Wall", car->position() - car->forward() * 4 + Vec3(0, 2, 0),
                                     {30, 4, 0.5f}, {});
  wall.setRotation(car->rotation());
  wall.setPosition(car->position() - car->forward() * 4 + Vec3(0, 2, 0));
  engine.tick();
  RaycastHit hit;
  const Vec3 roof = car->position() + Vec3(0, 1.6f, 0);
  const Vec3 toCam = cam->position() - roof;
  EXPECT_FALSE(physics.raycast(roof, toCam, hit, toCam.length(), LayerMask(1) << game::kWallLayer));
  EXPECT_LT(toCam.length(), 4.5f);
}


// The guard's hut, the barrier's post and a gate's post, each met at 20 degrees by the car's side
// or corner, slide the car along and past; met square on the nose, they stop it square.
TEST_F(CarDriveTest, GlancingHutsAndPostsSlideTheCarPastAndOnlyHeadOnStopsIt) {
  build();
  struct Case {
    const char* what;
    Vec3 at, size;
    float yaw;
    bool passes;
  };
  // The car sets off from the origin; at 340 degrees its left front corner reaches x = -5.35 at z = 12.
  const Case cases[] = {
      {"hut's face at 20 degrees", {-6.85f, 1.4f, 12}, {3, 2.8f, 3}, -20, true},
      {"barrier post on the corner at 20 degrees", {-5.55f, 0.55f, 12}, {0.4f, 1.1f, 0.4f}, -20, true},
      {"gate post at 20 degrees", {-5.85f, 1.8f, 12}, {1, 3.6f, 1}, -20, true},
      {"hut's face head on", {0, 1.4f, 12}, {3, 2.8f, 3}, 0, false},
      {"post dead ahead", {0, 0.55f, 12}, {0.4f, 1.1f, 0.4f}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object& obstacle = game::makeStaticBox(engine, nullptr, "Obstacle", c.at, c.size, {});
    hold(0, 0);
    engine.runFor(5);  // at rest from the last case
    car->setPosition({0, 0, 0});
    car->setRotation(Quat::euler(0, c.yaw, 0));
    engine.runFor(0.3f);
    hold(0, 1);
    engine.runFor(2.5f);
    if (c.passes) {
      EXPECT_GT(car->position().z, c.at.z + c.size.z / 2) << "slid past it";
      EXPECT_GT(drive->speed(), 6) << "and kept going";
    } else {
      EXPECT_LT(car->position().z, c.at.z - c.size.z / 2 - 2) << "stopped short of it";
      EXPECT_LT(std::fabs(drive->speed()), 0.5f);
      EXPECT_LT(std::fabs(deltaAngle(yaw(), c.yaw)), 1) << "square, not turned aside";
    }
    engine.destroy(obstacle);
    engine.tick();
  }
}

}  // namespace
