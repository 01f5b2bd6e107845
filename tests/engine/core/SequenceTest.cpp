/*
 * Checks coroutines that run on a component and are resumed by the engine's frames. Waiter's
 * counters show how far each one has got, and the tests advance time with tick() or runFor().
 * SetUp builds the component and runs one frame, so it has been through its created step before a
 * test starts anything on it.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"

using namespace eng;

namespace {

struct Waiter : Component {
  int scaledDone = 0, realDone = 0, steps = 0;
  bool localAlive = false;
  // counter() never returns, so the flag can turn false only when the suspended coroutine is
  // destroyed and its locals with it.
  struct Guard {
    bool* flag;
    explicit Guard(bool* f) : flag(f) { *flag = true; }
    ~Guard() { *flag = false; }
  };
  Task waitScaled(double s) {
    co_await WaitForSeconds(s);
    ++scaledDone;
  }
  Task waitReal(double s) {
    co_await WaitForSecondsRealtime(s);
    ++realDone;
  }
  Task counter() {
    Guard g(&localAlive);
    for (;;) {
      co_await WaitForSeconds(1);
      ++steps;
    }
  }
  Task nested() {
    // The second wait starts when the first has finished, so steps rises after about 1 s, not 0.5
    // s.
    co_await waitScaled(0.5);
    co_await waitScaled(0.5);
    ++steps;
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  Engine engine;
  Waiter* w = nullptr;
  void SetUp() override {
    engine.buildObjects([&](Engine& e) { w = &e.createObject("w").addComponent<Waiter>(); });
    engine.tick();
  }
};

TEST_F(SequenceTest, ScaledWaitStandsStillAtTimeScaleZeroWhileRealWaitGoesOn) {
  engine.setTimeScale(0);
  w->startCoroutine(w->waitScaled(1));
  w->startCoroutine(w->waitReal(1));
  engine.runFor(2);
  EXPECT_EQ(w->scaledDone, 0);
  EXPECT_EQ(w->realDone, 1);
  engine.setTimeScale(1);
  // The extra 0.05 s allows for waits that end on a frame and not at an exact time.
  engine.runFor(1.05);
  EXPECT_EQ(w->scaledDone, 1);
}

TEST_F(SequenceTest, WaitEndsInTheFirstFrameAtOrPastItsTime) {
  w->startCoroutine(w->waitScaled(5));
  int frames = 0;
  while (w->scaledDone == 0 && frames < 1000) {
    engine.tick();
    ++frames;
  }
  // 5 s at 60 frames a second is 300 frames; one either way allows for rounding in the summed
  // frame times.
  EXPECT_NEAR(frames, 300, 1);
}

TEST_F(SequenceTest, DeactivationStopsAndDestroysSequenceAndReactivationDoesNotRestart) {
  w->startCoroutine(w->counter());
  engine.runFor(2.01);
  EXPECT_EQ(w->steps, 2);
  EXPECT_TRUE(w->localAlive);
  w->object().setActive(false);
  EXPECT_FALSE(w->localAlive) << "locals are destroyed with the sequence";
  w->object().setActive(true);
  engine.runFor(3);
  EXPECT_EQ(w->steps, 2);
  // The sequence is removed from the engine, not just paused, so nothing is left to resume.
  EXPECT_EQ(engine.runningSequenceCount(), 0u);
}

TEST_F(SequenceTest, NestedTasksRunInOrder) {
  w->startCoroutine(w->nested());
  // At 0.6 s the first half is done and the second has about 0.4 s to go; the next 0.5 s completes
  // it.
  engine.runFor(0.6);
  EXPECT_EQ(w->scaledDone, 1);
  EXPECT_EQ(w->steps, 0);
  engine.runFor(0.5);
  EXPECT_EQ(w->scaledDone, 2);
  EXPECT_EQ(w->steps, 1);
}

TEST_F(SequenceTest, StopCoroutineEndsOnlyThatSequence) {
  CoroutineId a = w->startCoroutine(w->waitScaled(1));
  w->startCoroutine(w->waitReal(1));
  w->stopCoroutine(a);
  engine.runFor(1.1);
  EXPECT_EQ(w->scaledDone, 0);
  EXPECT_EQ(w->realDone, 1);
}

}  // namespace
