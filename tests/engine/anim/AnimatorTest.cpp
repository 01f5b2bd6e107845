/*
 * Drives an Animator through whole engine frames and checks which state it is in and how far that
 * state has played. A small controller of three states supplies float thresholds, a trigger and an
 * exit time. The fixture attaches it and ticks once, so its tests begin in a running Idle state;
 * they then set parameters, advance frames and read the result.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

using namespace eng;

namespace {

// Idle -> Walk while "speed" > 0.1, Walk -> Idle below it, any state -> ElbowPunch on "Hit",
// ElbowPunch -> Idle once it has played through.
AnimatorControllerPtr guardController() {
  auto c = std::make_shared<AnimatorController>();
  // The first state listed is the starting one. The second value is the length in seconds, and the
  // frame counts below rely on 1 for Walk and 0.5 for ElbowPunch.
  c->states = {{"Idle", 2, true}, {"Walk", 1, true}, {"ElbowPunch", 0.5f, false}};
  using K = AnimCondition::Kind;
  c->transitions = {
      {"Idle", "Walk", {{K::Greater, "speed", 0.1f}}},
      {"Walk", "Idle", {{K::Less, "speed", 0.1f}}},
      {"", "ElbowPunch", {{K::Trigger, "Hit", 0}}},
      {"ElbowPunch", "Idle", {{K::ExitTime, "", 1.0f}}},
  };
  return c;
}

class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    anim = &engine.createObject("guard").addComponent<Animator>();
    anim->controller = guardController();
    engine.tick();  // first run
  }
  Engine engine;  // 1/60 s frames
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, StartsInTheFirstStateAndFollowsFloatConditions) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  // Under the 0.1 threshold, so Idle holds; the 2 set next is above it, and one tick is enough to
  // change state.
  anim->setFloat("speed", 0.05f);
  engine.runFrames(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");
  anim->setFloat("speed", 2);
  engine.tick();
  EXPECT_EQ(anim->currentStateName(), "Walk");
  EXPECT_FLOAT_EQ(anim->getFloat("speed"), 2);
  anim->setFloat("speed", 0);
  engine.tick();
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(anim->getFloat("never set"), 0);
}

TEST_F(AnimatorTest, NormalisedTimeGrowsPastOneWhileTheStateLasts) {
  anim->setFloat("speed", 1);
  anim->play("Walk");
  engine.runFrames(30);  // 0.5 s of a 1 s state
  EXPECT_NEAR(anim->currentStateNormalizedTime(), 0.5f, 1e-3f);
  // 60 more frames are 1 s, a full length of Walk: 0.5 + 1 = 1.5, so the value counts loops
  // instead of wrapping to 0.5.
  engine.runFrames(60);
  EXPECT_NEAR(anim->currentStateNormalizedTime(), 1.5f, 1e-3f);
  // At double speed 30 frames cover 1 s of the state: 1.5 + 1 = 2.5.
  anim->speed = 2;
  engine.runFrames(30);
  EXPECT_NEAR(anim->currentStateNormalizedTime(), 2.5f, 1e-3f);
}

TEST_F(AnimatorTest, TimeScaleSlowsItDown) {
  anim->play("Walk");
  // Frames still run, but scaled time stands still, so the state must not advance.
  engine.setTimeScale(0);
  engine.runFrames(30);
  EXPECT_FLOAT_EQ(anim->currentStateNormalizedTime(), 0);
}

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
  anim->setTrigger("Hit");
  engine.tick();
  EXPECT_EQ(anim->currentStateName(), "ElbowPunch");
  engine.runFrames(31);  // past its 0.5 s: back to Idle; a still-set trigger would punch again
  EXPECT_EQ(anim->currentStateName(), "Idle");
  engine.runFrames(5);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, ResetTriggerCancelsAPendingTrigger) {
  anim->setTrigger("Hit");
  anim->resetTrigger("Hit");
  engine.tick();
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimatorTest, DisabledAnimatorIsFrozenAndKeepsItsTrigger) {
  anim->setFloat("speed", 1);
  anim->play("Walk");
  engine.runFrames(6);
  float t = anim->currentStateNormalizedTime();
  anim->setEnabled(false);
  // Set while the animator is disabled: the trigger has to be kept and fire on the first tick
  // after it is enabled again.
  anim->setTrigger("Hit");
  engine.runFrames(30);
  EXPECT_EQ(anim->currentStateName(), "Walk");
  EXPECT_FLOAT_EQ(anim->currentStateNormalizedTime(), t);
  anim->setEnabled(true);
  engine.tick();
  EXPECT_EQ(anim->currentStateName(), "ElbowPunch");
}

// Without a controller the queries must give an empty name and 0, and ticking must cope as well.
TEST(AnimatorWithoutController, ReportsNoState) {
  Engine engine;
  auto& a = engine.createObject("prop").addComponent<Animator>();
  engine.runFrames(3);
  EXPECT_EQ(a.currentStateName(), "");
  EXPECT_FLOAT_EQ(a.currentStateNormalizedTime(), 0);
  a.play("Anything");  // no controller: nothing to jump to, no crash
}

}  // namespace
