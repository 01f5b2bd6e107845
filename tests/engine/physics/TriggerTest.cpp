#include <gtest/gtest.h>

#include "PhysicsTestScene.h"

using namespace eng;
using namespace eng::test;

namespace {

class TriggerTest : public ::testing::Test {
 protected:
  TriggerTest() {
    scene.floor();
    zone = &scene.box("Destination", {5, 1, 0}, {2, 2, 2}, true);
    zoneLog = &zone->object().addComponent<TriggerLog>();
  }
  PhysicsScene scene;
  BoxCollider* zone = nullptr;
  TriggerLog* zoneLog = nullptr;
};

// The mover walks from x = 0 through the zone (x 4..6) to x = 9, back to 0, and in again.
TEST_F(TriggerTest, CharacterEntryIsReportedOncePerEntryOnBothSides) {
  Object& player = scene.engine.createObject("Player");
  auto& cc = player.addComponent<CharacterController>();
  auto& playerLog = player.addComponent<TriggerLog>();
  auto& driver = player.addComponent<StepDriver>();
  Collider* playerCollider = player.getComponent<CapsuleCollider>();
  float dx = 0.1f;
  driver.step = [&] { cc.move({dx, -0.01f, 0}); };

  scene.steps(70);  // to x = 7: in at about x = 3.7, out at about x = 6.3
  ASSERT_EQ(zoneLog->others.size(), 1u);
  EXPECT_EQ(zoneLog->others[0], playerCollider);
  ASSERT_EQ(playerLog.others.size(), 1u);
  EXPECT_EQ(playerLog.others[0], zone);

  scene.steps(20);  // on to x = 9, outside
  dx = -0.1f;
  scene.steps(60);  // back through the zone to x = 3
  EXPECT_EQ(zoneLog->others.size(), 2u);
  dx = 0;
  scene.steps(30);  // standing still outside
  EXPECT_EQ(zoneLog->others.size(), 2u);
  EXPECT_EQ(playerLog.others.size(), 2u);
}

TEST_F(TriggerTest, KinematicBodyMovedByItsTransformIsReported) {
  Object& cart = scene.engine.createObject("Cart");
  cart.setPosition({0, 0.5f, 0});
  cart.addComponent<BoxCollider>();
  cart.addComponent<Rigidbody>().isKinematic = true;
  auto& driver = cart.addComponent<StepDriver>();
  driver.step = [&] { cart.setPosition(cart.position() + Vec3{0.1f, 0, 0}); };
  scene.steps(60);
  ASSERT_EQ(zoneLog->others.size(), 1u);
  EXPECT_EQ(zoneLog->others[0], cart.getComponent<BoxCollider>());
}

TEST_F(TriggerTest, StaticCollidersAndInactiveObjectsAreNeverReported) {
  scene.box("Bench", {5, 0.5f, 0}, {1, 1, 1});  // overlaps the zone, never moves
  Object& cart = scene.engine.createObject("Cart");
  cart.setPosition({5, 0.5f, 0});
  cart.addComponent<BoxCollider>();
  cart.addComponent<Rigidbody>().isKinematic = true;
  cart.setActive(false);
  scene.steps(20);
  EXPECT_TRUE(zoneLog->others.empty());
  cart.setActive(true);
  scene.steps(2);
  EXPECT_EQ(zoneLog->others.size(), 1u);
}

TEST_F(TriggerTest, HandlerMayDeactivateTheOtherSideDuringTheReport) {
  // As the destination does: the first report hides the entering object, so it gets none itself.
  Object& player = scene.engine.createObject("Player");
  player.setPosition({5, 0, 0});
  player.addComponent<CharacterController>();
  auto& playerLog = player.addComponent<TriggerLog>();
  zoneLog->onEnter = [&](Collider& other) { other.object().setActive(false); };
  scene.steps(3);
  EXPECT_EQ(zoneLog->others.size(), 1u);
  EXPECT_TRUE(playerLog.others.empty());
  EXPECT_FALSE(player.activeInHierarchy());
  scene.steps(3);

  // And one that destroys the trigger's own object: no report after it, no crash.
  Object& other = scene.engine.createObject("Guard");
  other.setPosition({5, 0, 0});
  other.addComponent<CharacterController>();
  auto& otherLog = other.addComponent<TriggerLog>();
  // The zone's log goes with its object, so count the reports outside it.
  int reportsAfterDestroy = 0;
  zoneLog->onEnter = [&](Collider&) {
    ++reportsAfterDestroy;
    scene.engine.destroy(zone->object());
  };
  scene.steps(3);
  EXPECT_EQ(reportsAfterDestroy, 1);
  EXPECT_TRUE(otherLog.others.empty());
}

TEST_F(TriggerTest, FastMoveThroughAThinTriggerIsStillReported) {
  auto& gate = scene.box("Gate", {0, 1, 3}, {4, 2, 0.1f}, true);
  auto& gateLog = gate.object().addComponent<TriggerLog>();
  Object& player = scene.engine.createObject("Player");
  auto& cc = player.addComponent<CharacterController>();
  auto& driver = player.addComponent<StepDriver>();
  bool once = true;
  driver.step = [&] {
    if (once) cc.move({0, 0, 6});  // one 6 m jump, from well before the gate to well past it
    once = false;
  };
  scene.steps(3);
  EXPECT_NEAR(player.position().z, 6, 0.02f);
  EXPECT_EQ(gateLog.others.size(), 1u);
}

TEST_F(TriggerTest, RotatedTriggerDoesNotReportOnBoundsAlone) {
  // A thin trigger turned 45 degrees: its bounds cover the probe's corner, its shape does not.
  auto& blade = scene.box("Blade", {0, 1, -10}, {6, 2, 0.2f}, true);
  blade.object().setEulerAngles({0, 45, 0});
  auto& bladeLog = blade.object().addComponent<TriggerLog>();
  Object& probe = scene.engine.createObject("Probe");
  probe.setPosition({1.6f, 1, -8.4f});
  probe.addComponent<SphereCollider>().radius = 0.3f;
  probe.addComponent<Rigidbody>().isKinematic = true;
  scene.steps(5);
  EXPECT_TRUE(bladeLog.others.empty());
}

}  // namespace
