/*
 * Drives four camera components through engine frames and checks where each leaves its rig. The
 * tests share one fixture: build places a target and a rig, the test hands the target to the
 * component, and ticks then move the rig. The wall tests use their own pivot, camera and box
 * collider instead, and add a physics system to the engine. Expected positions are worked out from
 * the starting layout, so changing a component's default distance, height or damping breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/level/FollowCamera.h"
#include "game/level/ThirdPersonCameraController.h"
#include "game/level/smoothFollowPosition.h"
#include "game/level/wallDetcZ.h"

using namespace eng;

namespace {

// The tolerance applies to each axis separately, not to the distance between the points; a
// tolerance of 0 demands exact equality.
void expectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraRigTest : public ::testing::Test {
 protected:
  Engine engine;
  Object* target = nullptr;
  Object* rig = nullptr;
  // Leaves the component without its target, so each test must assign it before the first tick;
  // the follow camera takes its offset on that first run.
  template <class Rig>
  Rig& build(Vec3 targetPos, Vec3 rigPos) {
    Rig* r = nullptr;
    engine.buildObjects([&](Engine& e) {
      target = &e.createObject("Target");
      target->setPosition(targetPos);
      rig = &e.createObject("Rig");
      rig->setPosition(rigPos);
      r = &rig->addComponent<Rig>();
    });
    return *r;
  }
};

TEST_F(CameraRigTest, SmoothFollowStaysOnWorldMinusZWhicheverWayTargetFaces) {
  auto& f = build<smoothFollowPosition>({3, 1, 4}, {0, 7, 0});
  f.target = target;
  engine.tick();
  // The rig ends 10 behind the target in world Z: 4 - 10 = -6.
  expectNear(rig->position(), {3, 7, -6}, 1e-4f, "height kept with damping 0");
  target->setEulerAngles({0, 180, 0});
  target->setPosition({-2, 1, 10});
  engine.tick();
  expectNear(rig->position(), {-2, 7, 0}, 1e-4f, "still behind in world -Z after the target turned");
}

TEST_F(CameraRigTest, SmoothFollowEasesHeightAndFacesTargetYawOnlyAtFirstRun) {
  auto& f = build<smoothFollowPosition>({0, 0, 0}, {0, 0, 0});
  target->setEulerAngles({0, 70, 0});
  f.target = target;
  f.heightDamping = 3;
  engine.runFrames(300);
  EXPECT_NEAR(rig->position().y, 5, 0.01f);
  EXPECT_NEAR(rig->eulerAngles().y, 70, 0.01f);
  // A turn after the first run must leave the yaw at 70, not ease it towards 10.
  target->setEulerAngles({0, 10, 0});
  engine.tick();
  EXPECT_NEAR(rig->eulerAngles().y, 70, 0.01f);
}

TEST_F(CameraRigTest, SmoothFollowWithoutTargetStandsStill) {
  build<smoothFollowPosition>({0, 0, 0}, {1, 2, 3});
  engine.runFrames(5);
  expectNear(rig->position(), {1, 2, 3}, 0);
}

TEST_F(CameraRigTest, FollowCameraClosesAboutOneSixtiethOfTheYawGapPerFrame) {
  auto& f = build<FollowCamera>({0, 0, 0}, {0, 2, -5});
  f.target = target;
  engine.tick();  // first run takes the offset
  target->setEulerAngles({0, 90, 0});
  const float before = rig->eulerAngles().y;
  engine.tick();
  // A gap of 90 degrees closes by 1.5 in one frame.
  EXPECT_NEAR(deltaAngle(before, rig->eulerAngles().y), 90.0f / 60.0f, 0.05f);
  // Offset turned with the yaw, distance kept, target in view.
  EXPECT_NEAR(distance(rig->position(), target->position()), std::sqrt(29.0f), 1e-3f);
  EXPECT_GT(dot(rig->forward(), (target->position() - rig->position()).normalized()), 0.999f);
}

TEST_F(CameraRigTest, FollowCameraTurnsTheShorterWayRound) {
  auto& f = build<FollowCamera>({0, 0, 0}, {0, 0, -5});
  f.target = target;
  f.damping = 6;  // a tenth of the gap per frame
  // From 10 to 350 the short way is -20 degrees, so a tenth of it gives 8. Blending the raw angles
  // would give 44 and fail the check below.
  target->setEulerAngles({0, 350, 0});
  rig->setEulerAngles({0, 10, 0});
  engine.tick();
  engine.tick();
  const float y = rig->eulerAngles().y;
  EXPECT_TRUE(y < 10 || y > 340) << "went the long way: " << y;
}

TEST_F(CameraRigTest, ThirdPersonOrbitKeepsPitchZeroWhateverTheVerticalAxis) {
  auto& c = build<ThirdPersonCameraController>({1, 1, 1}, {0, 0, 0});
  c.lookAt = target;
  c.distance = 4;
  engine.input().setAxis("Joystick Move X", InputSource::Controller, 0.5f);
  // Full deflection here would show up as pitch if the controller used this axis.
  engine.input().setAxis("Joystick Move Y", InputSource::Controller, 1);
  engine.runFrames(180);  // 180 updates of half a degree each
  EXPECT_FLOAT_EQ(c.pitch(), 0);
  EXPECT_NEAR(c.yaw(), 90, 1e-3f);
  expectNear(rig->position(), {1 - 4, 1, 1}, 1e-3f, "90 degrees round from behind is to the left");
  EXPECT_NEAR(rig->forward().y, 0, 1e-4f);
}

class WallDetectionTest : public CameraRigTest {
 protected:
  // The base fixture's engine is constructed before this member, so it is ready to take the
  // system.
  PhysicsSystem& physics = engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  Object* cam = nullptr;
  wallDetcZ* walls = nullptr;
  void SetUp() override {
    engine.buildObjects([&](Engine& e) {
      Object& pivot = e.createObject("Pivot");
      pivot.setPosition({0, 1, 0});
      cam = &e.createObject("Camera", &pivot);
      walls = &cam->addComponent<wallDetcZ>();
      // A wall 3 m behind the pivot on layer 8.
      Object& wall = e.createObject("Wall");
      wall.setLayer(8);
      wall.setPosition({0, 1, -3.25f});
      // Half the 0.5 depth puts the near face at -3.25 + 0.25 = -3, where the masked test expects
      // the camera to stop.
      wall.addComponent<BoxCollider>().size = {10, 4, 0.5f};
    });
  }
};

TEST_F(WallDetectionTest, EmptyMaskAlwaysSitsAtFullDistance) {
  engine.runFrames(120);
  expectNear(cam->position(), {0, 1, -5}, 1e-3f);
}

TEST_F(WallDetectionTest, WallOnMaskedLayerStopsTheCameraInFrontOfIt) {
  walls->lineOfSightMask = LayerMask(1) << 8;
  engine.runFrames(120);
  expectNear(cam->position(), {0, 1, -3}, 0.02f);
  // The wall stays in place but its layer no longer matches, so the camera must return to the full
  // 5.
  walls->lineOfSightMask = LayerMask(1) << 9;
  engine.runFrames(120);
  expectNear(cam->position(), {0, 1, -5}, 1e-3f);
}

}  // namespace
