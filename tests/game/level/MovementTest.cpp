/*
 * Checks how a character turns, and which animation speed it reports, for given move and turn
 * inputs. Each test builds a small scene, feeds the inputs straight into the controller's physics
 * step without ticking the engine, then reads back the character's yaw, the animator's "Speed" and
 * the simM flag. One test first passes raw stick positions through the input mapping, tying screen
 * direction to final heading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/level/Character_Controller.h"
#include "game/level/cnController.h"

using namespace eng;

namespace {

// The character alone, without a mover: facing and animation only, one physics step per call.
class MovementTest : public ::testing::Test {
 protected:
  // The pointers below stay null until build() fills them, so each test calls it first; camera
  // stays null when built without one.
  Engine engine;
  Object* character = nullptr;
  Object* camera = nullptr;
  Character_Controller* cc = nullptr;
  Animator* anim = nullptr;

  void build(bool withCamera, float cameraYaw = 0) {
    engine.buildObjects([&](Engine& e) {
      if (withCamera) {
        // A turned parent must not count: the heading is the camera's own (local) yaw.
        Object& rig = e.createObject("Rig");
        // Counting the rig's 30 degrees would move the heading far beyond the tolerances used
        // below, which are 1.5 degrees or less.
        rig.setLocalEulerAngles({0, 30, 0});
        camera = &e.createObject("Cam", &rig);
        camera->setTag("MainCamera");
        camera->setLocalEulerAngles({10, cameraYaw, 0});
        camera->addComponent<Camera>();
      }
      character = &e.createObject("Player");
      anim = &character->addComponent<Animator>();
      cc = &character->addComponent<Character_Controller>();
    });
  }
  void steps(int n, float move, float turn) {
    for (int i = 0; i < n; ++i) {
      cc->inputMove = move;
      cc->inputRotate = turn;
      cc->fixedUpdate();
    }
  }
  float yaw() const { return character->eulerAngles().y; }
};

// Compares across the wrap, since expected yaws are written unwrapped, such as 40 - 90 = -50.
float angleGap(float a, float b) { return std::fabs(deltaAngle(a, b)); }

TEST_F(MovementTest, FullForwardConvergesOnCameraHeadingInAboutTwentySteps) {
  build(true, 90);
  steps(10, 1, 0);
  // With a fifth closed per step, 90 * 0.8^10 leaves about 9.7 degrees here, and ten more steps
  // leave about 1.0.
  EXPECT_GT(angleGap(yaw(), 90), 5) << "each step takes only a fifth of the remaining turn";
  steps(10, 1, 0);
  EXPECT_LT(angleGap(yaw(), 90), 1.5f);
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1);
  EXPECT_TRUE(cc->simM);
}

TEST_F(MovementTest, StickDirectionPicksHeadingRelativeToCamera) {
  struct Case {
    const char* what;
    float move, turn, expectedYaw;
  };
  const Case cases[] = {
      {"back faces away from the camera", -1, 0, 40 + 180},
      {"pure right faces 90 right", 0, 1, 40 + 90},
      {"pure left faces 90 left", 0, -1, 40 - 90},
      {"forward-right adds the horizontal share", 1, 0.5f, 40 + 45},
      {"back-right mirrors the turn", -1, 0.5f, 40 + 180 - 45},
  };
  build(true, 40);
  for (const Case& c : cases) {
    // Every case starts again from yaw 0, so none inherits the heading reached by the one before.
    character->setRotation(Quat::identity());
    steps(60, c.move, c.turn);
    EXPECT_LT(angleGap(yaw(), c.expectedYaw), 0.5f) << c.what << ": yaw " << yaw();
  }
}

// The stick read as the player means it: a full push runs where it points on the screen, the
// keyboard's diagonals included, at the push's pace, whichever quarter it points into.
TEST_F(MovementTest, TheStickThroughItsControllerRunsWhereItPointsOnTheScreen) {
  build(true, 40);
  const float s20 = std::sin(20 * kDegToRad), c20 = std::cos(20 * kDegToRad);
  struct Case {
    float h, v, screenAngle, pace;
  };
  const Case cases[] = {{0, 1, 0, 1},          {s20, c20, 20, 1},   {1, 0.9f, 48, 1}, {-1, 0.9f, -48, 1},
                        {1, 0, 90, 1},         {-0.71f, -0.71f, 225, 1}, {0.71f, -0.71f, 135, 1},
                        {0, -1, 180, 1},       {0.25f, 0.25f, 45, 0.35f}};
  for (const Case& c : cases) {
    const Vec2 in = cnController::walkInputs(c.h, c.v);
    // The two shares add up to the pace: a push of (0.25, 0.25) has length 0.35, while (1, 0.9) is
    // held to 1.
    EXPECT_NEAR(std::fabs(in.x) + std::fabs(in.y), c.pace, 0.06f) << c.h << ", " << c.v;
    if (c.pace < 1) continue;  // a light push turns less than it points: the rule's turn is its size
    character->setRotation(Quat::identity());
    // The mapping returns turn in x and move in y, hence the swapped order.
    steps(60, in.y, in.x);
    EXPECT_LT(angleGap(yaw(), 40 + c.screenAngle), 0.6f) << c.h << ", " << c.v << ": yaw " << yaw();
  }
  EXPECT_EQ(cnController::walkInputs(0, 0), Vec2(0, 0));
}

TEST_F(MovementTest, OppositeInputsOfEqualSizeMoveButNeitherTurnNorKeepGravity) {
  build(true, 90);
  // The signed sum is 0 although the magnitudes add up to 1; a single step towards the camera's
  // side would already break the yaw tolerance.
  steps(1, 0.5f, -0.5f);
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1) << "magnitudes add up to 1";
  EXPECT_FALSE(cc->simM);
  EXPECT_NEAR(yaw(), 0, 1e-3);
}

TEST_F(MovementTest, StickFullyForwardAndFullySidewaysAtOnceKeepsTheWalkAtFullSpeed) {
  build(true, 0);
  // The four sign pairs include (1, -1) and (-1, 1), whose signed sum is 0, and these must reach
  // full speed too.
  for (float turn : {1.0f, -1.0f}) {
    steps(1, 1, turn);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1) << "the two magnitudes add up to 2; the animation tops out at 1";
    steps(1, -1, turn);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 1);
  }
}

TEST_F(MovementTest, RestingStickStopsSimpleMoveFromTheNextStepAndRestoresItOnInput) {
  build(true, 90);
  EXPECT_TRUE(cc->simM);
  steps(1, 0, 0);
  EXPECT_FALSE(cc->simM);
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0);
  EXPECT_NEAR(yaw(), 0, 1e-3);
  steps(1, 0.2f, 0);
  EXPECT_TRUE(cc->simM);
  EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.2f);
}

TEST_F(MovementTest, WithoutMainCameraHeadingIsWorldForward) {
  build(false);
  // Starting at 120 tells world forward apart from the character's own facing; 40 steps shrink
  // that gap to about 0.02 degrees.
  character->setEulerAngles({0, 120, 0});
  steps(40, 1, 0);
  EXPECT_LT(angleGap(yaw(), 0), 0.5f);
}

}  // namespace
