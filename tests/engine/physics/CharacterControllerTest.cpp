/*
 * Walks a character controller through small physics scenes and checks where it comes to rest. In
 * most tests a StepDriver calls move or simpleMove once in each physics step, PhysicsScene::steps
 * advances the clock, and the assertions then read the object's position. The driver functions
 * capture locals by reference, so a test can change the motion between two runs, and those locals
 * must outlive the last step. Positions are measured at the feet, so y = 0 means standing on the
 * floor.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

using namespace eng;
using namespace eng::test;

namespace {

// Borrowed pointers: they are usable only while the PhysicsScene that made the object is alive.
struct Mover {
  Object* object;
  CharacterController* cc;
  StepDriver* driver;
};

// The driver comes back without a function, so the character does nothing in a step until the test
// assigns `step`.
Mover character(PhysicsScene& s, Vec3 feet) {
  Object& o = s.engine.createObject("Player");
  o.setTag("Player");
  o.setPosition(feet);
  auto& cc = o.addComponent<CharacterController>();
  auto& d = o.addComponent<StepDriver>();
  return {&o, &cc, &d};
}

TEST(CharacterController, FallsWithSimpleMoveAndStandsOnTheFloor) {
  PhysicsScene s;
  s.floor();
  Mover m = character(s, {0, 3, 0});
  m.driver->step = [&] { m.cc->simpleMove({}); };
  // 10 steps are 0.2 s, in which a free fall under earth gravity covers about 0.2 m of the 3 m, so
  // the mover must still be in the air.
  s.steps(10);
  EXPECT_FALSE(m.cc->isGrounded());
  EXPECT_LT(m.object->position().y, 3.0f);
  EXPECT_LT(m.cc->velocity().y, 0.0f);
  s.steps(100);
  EXPECT_TRUE(m.cc->isGrounded());
  EXPECT_NEAR(m.object->position().y, 0.0f, 0.03f);
  s.steps(50);  // stays put: no creeping through the floor, no bouncing
  EXPECT_NEAR(m.object->position().y, 0.0f, 0.03f);
  EXPECT_TRUE(m.cc->isGrounded());
}

TEST(CharacterController, SimpleMoveWalksHorizontallyAtTheGivenSpeed) {
  PhysicsScene s;
  s.floor();
  Mover m = character(s, {0, 0, 0});
  m.driver->step = [&] { m.cc->simpleMove({0, 50, 2}); };  // the vertical part is ignored
  s.steps(50);                                             // 1 s
  EXPECT_NEAR(m.object->position().z, 2.0f, 0.1f);
  EXPECT_NEAR(m.object->position().y, 0.0f, 0.03f);
}

TEST(CharacterController, SlidesAlongAWallPushedIntoAtAnAngle) {
  PhysicsScene s;
  s.floor();
  s.box("Wall", {2, 1.5f, 0}, {1, 3, 30});  // its face at x = 1.5
  Mover m = character(s, {0, 0, 0});
  // 45 degrees into the wall, 0.1 m a step for 50 steps.
  Vec3 step = Vec3{1, 0, 1}.normalized() * 0.1f;
  uint8_t flags = 0;
  // The flags of all steps are collected, so a side contact in any one of them is enough for the
  // check below.
  m.driver->step = [&] { flags |= m.cc->move(step); };
  s.steps(50);
  Vec3 p = m.object->position();
  EXPECT_LE(p.x, 1.5f - m.cc->radius + 0.02f) << "passed into the wall";
  EXPECT_GT(p.x, 1.5f - m.cc->radius - 0.05f) << "does not stay against the wall";
  // Each step has 0.1 / sqrt(2) = 0.071 m along the wall, about 3.54 m in 50 steps, so at most
  // about 0.24 m may be lost to the contact.
  EXPECT_GT(p.z, 3.3f) << "stopped dead instead of sliding";
  EXPECT_TRUE(flags & CollidedSides);
  EXPECT_NEAR(p.y, 0.0f, 0.03f);
}

TEST(CharacterController, StopsAtACornerAndClimbsLowSteps) {
  PhysicsScene s;
  s.floor();
  s.box("WallX", {2, 1.5f, 0}, {1, 3, 10});
  s.box("WallZ", {0, 1.5f, 2}, {10, 3, 1});
  s.box("Step", {0, 0.1f, -4}, {6, 0.2f, 4});  // 0.2 m high, below the 0.3 m step offset
  Mover m = character(s, {0, 0, 0});
  Vec3 motion{0.1f, 0, 0.1f};
  m.driver->step = [&] { m.cc->move(motion); };
  // 40 steps ask for 4 m on both axes, far past the two wall faces at 1.5, so only the walls can
  // limit x and z.
  s.steps(40);
  Vec3 p = m.object->position();
  EXPECT_LE(p.x, 1.5f - m.cc->radius + 0.02f);
  EXPECT_LE(p.z, 1.5f - m.cc->radius + 0.02f);

  // The driver reads `motion` by reference, so the new value applies from the next step. 80 steps
  // of 0.05 m lead 4 m back from the corner, to about z = -2.5 less the radius, which is on the
  // block that begins at z = -2.
  motion = {0, -0.2f, -0.05f};  // down-pressing walk, as the game applies gravity
  s.steps(80);
  EXPECT_LT(m.object->position().z, -2.5f);
  EXPECT_NEAR(m.object->position().y, 0.2f, 0.03f) << "did not step onto the block";
}

TEST(CharacterController, MoveWithoutPhysicsSystemJustTranslates) {
  Engine engine;
  Object& o = engine.createObject("Player");
  auto& cc = o.addComponent<CharacterController>();
  engine.tick();
  // A bare Engine has no PhysicsSystem to collide with, so the whole motion is added to the start
  // at the origin and the result can be compared exactly.
  cc.move({1, 2, 3});
  EXPECT_EQ(o.position(), (Vec3{1, 2, 3}));
}

TEST(CharacterController, AddsACapsuleColliderOnlyWhenTheObjectHasNoSolidCollider) {
  PhysicsScene s;
  Object& bare = s.engine.createObject("Bare");
  // No step runs before the check, so the capsule must exist as soon as addComponent returns.
  bare.addComponent<CharacterController>();
  auto* cap = bare.getComponent<CapsuleCollider>();
  ASSERT_NE(cap, nullptr);
  EXPECT_FLOAT_EQ(cap->height, 1.8f);

  Object& boxed = s.engine.createObject("Boxed");
  // The box has to be added before the controller, which looks for a solid collider when it is
  // added.
  boxed.addComponent<BoxCollider>();
  boxed.addComponent<CharacterController>();
  EXPECT_EQ(boxed.getComponent<CapsuleCollider>(), nullptr);
}

TEST(CharacterController, ABoxMoverMeetsWallsWithItsSquareNoseAndSidesTurnedWithItsHeading) {
  // A car-sized box: 1.8 m across, 4.2 m long.
  const Vec3 kCar{1.8f, 1.4f, 4.2f};
  struct Case {
    const char* what;
    float heading;
    Vec3 obstacle, obstacleSize, motion;
    Vec3 stopsAt;  // where the object comes to rest (x and z)
  };
  // Turned by 90 degrees, the car has its 2.1 m half length along x and its 0.9 m half width along
  // z. A box that ignored the heading would stop at 3.6 instead of 2.4 ahead, and at 0.9 instead
  // of 2.1 beside. The post on the corner begins at x = 0.7 while the car's side is at 0.9, so the
  // car must shift by at least 0.2 to pass.
  const Case cases[] = {
      // A ball this wide would roll round a post off its centre line; the nose stops square on it.
      {"post off the centre line", 0, {0.4f, 1, 5}, {0.3f, 2, 0.3f}, {0, 0, 0.1f}, {0, 0, 5 - 0.15f - 2.1f}},
      // One that only catches the cut corner turns it aside, past the post (8 m driven, 7.6 ahead).
      {"post on the corner", 0, {0.85f, 1, 5}, {0.3f, 2, 0.3f}, {0, 0, 0.1f}, {-0.3f, 0, 7.7f}},
      {"wall ahead, turned a quarter", 90, {5, 1.5f, 0}, {1, 3, 10}, {0.1f, 0, 0}, {4.5f - 2.1f, 0, 0}},
      {"wall beside, turned a quarter", 90, {0, 1.5f, 3.5f}, {10, 3, 1}, {0, 0, 0.1f}, {0, 0, 3 - 0.9f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene s;
    s.floor();
    s.box("Obstacle", c.obstacle, c.obstacleSize);
    Object& o = s.engine.createObject("Car");
    o.setRotation(Quat::euler(0, c.heading, 0));
    auto& box = o.addComponent<BoxCollider>();
    box.size = kCar;
    // Raised by half the height, the box has its bottom at the object's origin, so a car standing
    // on the floor has y = 0. The controller gets the same size and centre below, to move the
    // shape that the collider has.
    box.center = {0, kCar.y / 2, 0};
    auto& cc = o.addComponent<CharacterController>();
    cc.boxSize = kCar;
    cc.boxCorner = 0.35f;
    cc.center = box.center;
    auto& d = o.addComponent<StepDriver>();
    d.step = [&] { cc.move(c.motion + Vec3{0, -0.05f, 0}); };
    s.steps(80);
    const Vec3 p = o.position();
    EXPECT_NEAR(p.x, c.stopsAt.x, 0.1f);
    EXPECT_NEAR(p.z, c.stopsAt.z, 0.1f);
    EXPECT_NEAR(p.y, 0, 0.03f) << "stands on the floor on its flat bottom";
    EXPECT_NEAR(o.eulerAngles().y, c.heading, 0.01f) << "the mover never turns the object";
  }
}

}  // namespace
