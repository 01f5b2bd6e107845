/*
 * Runs walkers and props that react to animation progress in small scenes built in code, then
 * checks where objects end up and which of them are active. The fixture holds the engine and
 * gathers its trace lines, so a test can also ask whether a text was logged. The walker tests add
 * physics and navigation and lay a floor before a walker exists; the prop tests do without and
 * share one controller. Scenes are built first, then a state is played or time simply passes, with
 * checks placed on either side of an expected moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/level/Error.h"
#include "game/level/HitAnimation.h"
#include "game/level/OnAnimation.h"
#include "game/level/RandomWalk.h"

using namespace eng;

namespace {

class CharactersTest : public ::testing::Test {
 protected:
  Engine engine;
  std::vector<std::string> lines;
  void SetUp() override {
    engine.log().setEcho(false);
    engine.trace().setListener([&](const std::string& l) { lines.push_back(l); });
  }
  bool logged(const std::string& text) const {
    // The needle includes the closing quote, so a longer text that merely starts the same way does
    // not match. Lines pile up for the whole test, so a text logged in an earlier block still
    // counts.
    const std::string needle = "\"text\":\"" + text + "\"";
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(needle) != l.npos; });
  }
  Object& point(Engine& e, Vec3 p) {
    Object& o = e.createObject("Point");
    o.setPosition(p);
    return o;
  }
};

// ---- walkers

class RandomWalkTest : public CharactersTest {
 protected:
  // The base class's engine is already constructed when these initialisers run, so both systems
  // are registered before SetUp builds the floor.
  PhysicsSystem& physics = engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  NavSystem& nav = engine.addSystem(std::make_unique<NavSystem>(engine));
  void SetUp() override {
    CharactersTest::SetUp();
    engine.buildObjects([&](Engine& e) {
      Object& floor = e.createObject("Floor");
      // Half of the 0.5 m thickness is 0.25, so the top of the floor lies at y = 0, where the
      // walking points are.
      floor.setPosition({0, -0.25f, 0});
      floor.addComponent<BoxCollider>().size = {60, 0.5f, 60};
    });
    nav.rebuild();
  }
};

TEST_F(RandomWalkTest, FourPointsWalkZeroOneZeroAndNeverVisitTheOthers) {
  RandomWalk* walk = nullptr;
  Object* walker = nullptr;
  std::vector<Object*> pts;
  engine.buildObjects([&](Engine& e) {
    for (Vec3 p : {Vec3{-8, 0, 0}, Vec3{8, 0, 0}, Vec3{-8, 0, 12}, Vec3{8, 0, 12}}) pts.push_back(&point(e, p));
    walker = &e.createObject("Walker");
    // About 12.8 m from the first point, so being within 0.3 m of it after one tick can only come
    // from being placed there, not from walking.
    walker->setPosition({0, 0, -10});
    walker->addComponent<NavMeshAgent>();
    walker->addComponent<Animator>();
    walk = &walker->addComponent<RandomWalk>();
    for (Object* p : pts) walk->walkingPoints.push_back(p);
    walk->speed = 4;
  });
  engine.tick();
  EXPECT_NEAR(distance(walker->position(), pts[0]->position()), 0, 0.3f) << "placed on the first point at once";

  // Only changes are recorded, starting with the aim after the first tick. Placed on point 0, the
  // walker already aims at 1, so even entries must be 1 and odd ones 0.
  std::vector<int> aims{walk->currentIndex()};
  float nearestOther = 1e9f;
  for (int f = 0; f < 60 * 30; ++f) {
    engine.tick();
    if (walk->currentIndex() != aims.back()) aims.push_back(walk->currentIndex());
    for (int k : {2, 3}) nearestOther = std::min(nearestOther, distance(walker->position(), pts[size_t(k)]->position()));
  }
  // A 16 m leg at 4 m/s takes about 4 s. The check on length comes first because the loop below
  // would pass on a list that is too short.
  ASSERT_GE(aims.size(), 4u) << "16 m legs at 4 m/s: several turns in 30 s";
  for (size_t i = 0; i < aims.size(); ++i) EXPECT_EQ(aims[i], i % 2 == 0 ? 1 : 0) << "turn " << i;
  EXPECT_GT(nearestOther, 5);
}

TEST_F(RandomWalkTest, AimAlreadyWithinOneMetreStepsTheIndexInTheFirstFrame) {
  RandomWalk* walk = nullptr;
  engine.buildObjects([&](Engine& e) {
    Object& a = point(e, {0, 0, 0});
    Object& b = point(e, {0.5f, 0, 0});
    Object& w = e.createObject("Walker");
    w.addComponent<NavMeshAgent>();
    walk = &w.addComponent<RandomWalk>();
    // The points are 0.5 m apart, so a walker on the first is already within a metre of the
    // second. The first tick therefore ends on aim 0, not on 1 as in the test above.
    walk->walkingPoints = {a, b};
  });
  engine.tick();
  EXPECT_EQ(walk->currentIndex(), 0);
  walk->setDestinationIndex();
  EXPECT_EQ(walk->currentIndex(), 1);
}

// ---- props on animation moments

AnimatorControllerPtr punchController() {
  auto c = std::make_shared<AnimatorController>();
  // The numbers are state lengths in seconds; the run times in the tests below are worked out from
  // them, so changing one moves the 30% mark.
  c->states = {{"Idle", 1, true}, {"ElbowPunch", 1, false}, {"Kick", 2, false}};
  c->transitions = {{"", "ElbowPunch", {{AnimCondition::Kind::Trigger, "Hit", 0}}}};
  return c;
}

TEST_F(CharactersTest, HitAnimationSwapsItemsThirtyPercentIntoElbowPunchOnly) {
  Object *item1 = nullptr, *item2 = nullptr;
  Animator* anim = nullptr;
  engine.buildObjects([&](Engine& e) {
    item1 = &e.createObject("Item1");
    item2 = &e.createObject("Item2");
    item2->setActive(false);
    Object& c = e.createObject("Girl");
    anim = &c.addComponent<Animator>();
    anim->controller = punchController();
    auto& h = c.addComponent<HitAnimation>();
    h.item1 = item1;
    h.item2 = item2;
  });
  anim->play("Kick");
  // Three seconds outlast the 2 s Kick, so it has certainly passed 30%.
  engine.runFor(3);
  EXPECT_TRUE(item1->activeSelf()) << "another state, however far in, is no hit";
  anim->play("ElbowPunch");
  // 0.2 s is 20% of the 1 s punch, short of the mark; the next 0.2 s brings it to 40%.
  engine.runFor(0.2);
  EXPECT_TRUE(item1->activeSelf());
  engine.runFor(0.2);
  EXPECT_FALSE(item1->activeSelf());
  EXPECT_TRUE(item2->activeSelf());
  // Acts once: putting the props back stays put through the next punch.
  item1->setActive(true);
  item2->setActive(false);
  anim->play("ElbowPunch");
  engine.runFor(1);
  EXPECT_TRUE(item1->activeSelf());
}

struct Props {
  Object *levelProbs, *footSteps, *downItem, *itemInHand, *a16, *b16, *girl;
  Animator *anim, *propAnim;
  OnAnimation* moment;
};

// Can be called repeatedly on one engine: earlier scenes stay and names repeat, so tests reach
// objects through the returned pointers, not by name. The prop's animator starts disabled so that
// switching it on can be observed.
Props buildOnAnimation(Engine& engine, int num, bool enabled = true) {
  Props p{};
  engine.buildObjects([&](Engine& e) {
    p.levelProbs = &e.createObject("LevelProbs");
    p.footSteps = &e.createObject("FootSteps");
    p.downItem = &e.createObject("DownItem");
    p.itemInHand = &e.createObject("ItemInHand");
    p.itemInHand->setActive(num == 13);
    p.propAnim = &p.itemInHand->addComponent<Animator>();
    p.propAnim->setEnabled(false);
    p.a16 = &e.createObject("Cut16a");
    p.b16 = &e.createObject("Cut16b");
    p.b16->setActive(false);
    p.girl = &e.createObject("Girl");
    p.anim = &p.girl->addComponent<Animator>();
    p.anim->controller = punchController();
    auto& m = p.girl->addComponent<OnAnimation>();
    m.levelProbs = p.levelProbs;
    m.footSteps = p.footSteps;
    m.downItem = p.downItem;
    m.itemInHand = p.itemInHand;
    m.cutscenelevel_16a = p.a16;
    m.cutscenelevel_16b = p.b16;
    m._AnimationName = "Kick";
    m.Num = num;
    m.setEnabled(enabled);
    p.moment = &m;
  });
  return p;
}

TEST_F(CharactersTest, OnAnimationVariantsActAtTheirMoments) {
  {
    SCOPED_TRACE("6: props change hands 30% into the named state");
    Props p = buildOnAnimation(engine, 6);
    p.itemInHand->setActive(false);
    // No tick has run since the build, so these two are hidden during creation and not at the
    // timed moment.
    EXPECT_FALSE(p.levelProbs->activeSelf());
    EXPECT_FALSE(p.footSteps->activeSelf());
    p.anim->play("Kick");
    engine.runFor(0.5);  // 0.25 of a 2 s state
    EXPECT_TRUE(p.downItem->activeSelf());
    // Now 0.7 s into the 2 s state, or 35%.
    engine.runFor(0.2);
    EXPECT_FALSE(p.downItem->activeSelf());
    EXPECT_TRUE(p.itemInHand->activeSelf());
    EXPECT_TRUE(logged("done"));
  }
  {
    SCOPED_TRACE("13: hit after 3 s, the prop's animation 0.25 s later");
    Props p = buildOnAnimation(engine, 13);
    engine.runFor(2.9);
    EXPECT_FALSE(logged("Now"));
    // At 3.1 s the hit has happened but the prop's animator, due at 3.25 s, must still be off; the
    // later 0.3 s reaches 3.4 s.
    engine.runFor(0.2);
    EXPECT_TRUE(logged("Now"));
    EXPECT_EQ(p.anim->currentStateName(), "ElbowPunch");
    EXPECT_FALSE(p.propAnim->enabled());
    engine.runFor(0.3);
    EXPECT_TRUE(p.propAnim->enabled());
  }
  {
    SCOPED_TRACE("16: the cut-scene switches parts after 1.5 s");
    Props p = buildOnAnimation(engine, 16);
    engine.runFor(1.4);
    EXPECT_TRUE(p.a16->activeSelf());
    engine.runFor(0.2);
    EXPECT_TRUE(p.b16->activeSelf());
    EXPECT_FALSE(p.a16->activeSelf());
  }
  {
    SCOPED_TRACE("7: only the two hides");
    Props p = buildOnAnimation(engine, 7);
    p.anim->play("Kick");
    // Long enough to pass both the 30% mark and the delays of variants 13 and 16, so none of their
    // effects may show up here.
    engine.runFor(5);
    EXPECT_FALSE(p.levelProbs->activeSelf());
    EXPECT_FALSE(p.footSteps->activeSelf());
    EXPECT_TRUE(p.downItem->activeSelf());
    EXPECT_TRUE(p.a16->activeSelf());
    EXPECT_FALSE(p.b16->activeSelf());
  }
}

TEST_F(CharactersTest, ErrorSwitchesOnADisabledOnAnimationWhichThenRuns) {
  Props p = buildOnAnimation(engine, 16, false);
  // Longer than the 1.5 s delay, so an enabled component would have switched the parts by now.
  engine.runFor(2);
  EXPECT_TRUE(p.a16->activeSelf()) << "disabled: no first run yet";
  engine.buildObjects([&](Engine& e) { e.createObject("Switch").addComponent<Error>().Girl = p.girl; });
  engine.tick();
  EXPECT_TRUE(p.moment->enabled());
  engine.runFor(1.6);
  EXPECT_TRUE(p.b16->activeSelf());
}

}  // namespace
