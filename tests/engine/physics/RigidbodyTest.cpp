/*
 * Checks how rigid bodies and fixed joints move box colliders, by running a scene for a set number
 * of 0.02 s steps and comparing heights or distances. Bodies and joints are also destroyed between
 * runs, to see that the remaining colliders and bodies carry on correctly. Expected resting
 * heights are half the box height, as positions are box centres and the floor's top is at y = 0.
 */
#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

using namespace eng;
using namespace eng::test;

namespace {

TEST(Rigidbody, DynamicBodyFallsAndRestsOnTheFloor) {
  PhysicsScene s;
  s.floor();
  auto& crate = s.box("Crate", {0, 5, 0}, {1, 1, 1});
  auto& rb = crate.object().addComponent<Rigidbody>();
  s.steps(10);
  EXPECT_LT(crate.object().position().y, 5.0f);
  EXPECT_LT(rb.velocity.y, 0.0f);
  // The remaining fall takes less than a second under earth gravity; 200 steps are 4 s, which
  // leaves time to settle.
  s.steps(200);
  EXPECT_NEAR(crate.object().position().y, 0.5f, 0.05f);
}

// The scene has no floor, so nothing but the two settings can keep the boxes at y = 5.
TEST(Rigidbody, KinematicAndGravityFreeBodiesStayWhereTheyArePut) {
  PhysicsScene s;
  auto& a = s.box("Kinematic", {0, 5, 0}, {1, 1, 1});
  a.object().addComponent<Rigidbody>().isKinematic = true;
  auto& b = s.box("Floating", {3, 5, 0}, {1, 1, 1});
  b.object().addComponent<Rigidbody>().useGravity = false;
  s.steps(50);
  EXPECT_FLOAT_EQ(a.object().position().y, 5);
  EXPECT_NEAR(b.object().position().y, 5, 1e-4f);
}

TEST(Rigidbody, VelocitySetByGameCodePushesTheBody) {
  PhysicsScene s;
  auto& ball = s.box("Ball", {0, 0, 0}, {1, 1, 1});
  auto& rb = ball.object().addComponent<Rigidbody>();
  rb.useGravity = false;
  s.steps(1);
  // Written after a first step, so the change must reach a body that is already being simulated.
  rb.velocity = {0, 0, 2};
  s.steps(50);  // 1 s
  EXPECT_NEAR(ball.object().position().z, 2, 0.05f);
}

TEST(Rigidbody, DestroyedAtRunTimeLeavesAStaticCollider) {
  PhysicsScene s;
  s.floor();
  auto& crate = s.box("Crate", {0, 5, 0}, {1, 1, 1});
  auto& rb = crate.object().addComponent<Rigidbody>();
  s.steps(20);
  // After 0.4 s the crate is still far above the floor, so an unchanged height later means that it
  // hangs there and has not landed.
  float y = crate.object().position().y;
  rb.destroy();
  EXPECT_TRUE(rb.destroyed());
  EXPECT_EQ(crate.attachedRigidbody(), nullptr);
  s.steps(20);
  EXPECT_FLOAT_EQ(crate.object().position().y, y);
  RaycastHit hit;
  // Were the crate's collider gone, this 50 m ray would go on and hit the floor instead.
  ASSERT_TRUE(s.physics->raycast({0, 20, 0}, {0, -1, 0}, hit, 50));
  EXPECT_EQ(hit.collider, &crate);
  rb.setEnabled(true);  // stays inert
  s.steps(5);
  EXPECT_FLOAT_EQ(crate.object().position().y, y);
}

TEST(FixedJoint, HoldsToTheWorldUntilDestroyed) {
  PhysicsScene s;
  s.floor();
  auto& lamp = s.box("Lamp", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
  lamp.object().addComponent<Rigidbody>();
  // With no connectedBody set, the joint holds the lamp to the world. A free lamp would fall
  // almost 5 m in the 50 steps below.
  auto& joint = lamp.object().addComponent<FixedJoint>();
  s.steps(50);
  EXPECT_TRUE(joint.formed());
  EXPECT_NEAR(lamp.object().position().y, 5, 0.05f);
  joint.destroy();
  EXPECT_FALSE(joint.formed());
  s.steps(100);
  EXPECT_NEAR(lamp.object().position().y, 0.25f, 0.05f);
}

TEST(FixedJoint, HoldsTwoBodiesTogetherAndBreaksWhenOneLosesItsBody) {
  PhysicsScene s;
  auto& anchor = s.box("Anchor", {0, 5, 0}, {1, 1, 1});
  auto& anchorBody = anchor.object().addComponent<Rigidbody>();
  anchorBody.isKinematic = true;
  auto& load = s.box("Load", {0, 3, 0}, {1, 1, 1});
  load.object().addComponent<Rigidbody>();
  auto& joint = load.object().addComponent<FixedJoint>();
  // The boxes are 1 m apart (4.5 down to 3.5), so the joint alone carries the load.
  joint.connectedBody = &anchorBody;
  s.steps(30);
  EXPECT_TRUE(joint.formed());
  EXPECT_NEAR(load.object().position().y, 3, 0.05f);

  anchorBody.destroy();  // the joint breaks and does not fall back to holding to the world
  s.steps(30);
  EXPECT_FALSE(joint.formed());
  // Free for 0.6 s, the load falls about 1.8 m, well below this limit.
  EXPECT_LT(load.object().position().y, 2.5f);
}

TEST(FixedJoint, DestroyingTheObjectsMidRunIsSafe) {
  PhysicsScene s;
  auto& a = s.box("A", {0, 5, 0}, {1, 1, 1});
  auto& ab = a.object().addComponent<Rigidbody>();
  auto& b = s.box("B", {0, 3, 0}, {1, 1, 1});
  b.object().addComponent<Rigidbody>();
  b.object().addComponent<FixedJoint>().connectedBody = &ab;
  s.steps(5);
  // The connected body goes first, so for five steps the joint remains on an object whose partner
  // no longer exists.
  s.engine.destroy(a.object());
  s.steps(5);
  s.engine.destroy(b.object());
  s.steps(5);
  EXPECT_EQ(s.physics->colliderCount(), 0u);
}

}  // namespace
