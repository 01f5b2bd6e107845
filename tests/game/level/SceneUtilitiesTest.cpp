/*
 * Checks two scene scripts: a cut-scene that steps through four shots on a timer, and a tree
 * walker that changes or counts what lies beneath its object, depending on its mode. The cut-scene
 * tests activate the root and run the clock to chosen moments. The walker tests build a small tree
 * with the component on top, then inspect the components or the text captured from the engine's
 * log. The log is captured by a trace listener set up before each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"
#include "game/level/CutScene17.h"
#include "game/level/traverseALL.h"

using namespace eng;

namespace {

class CutSceneTest : public ::testing::Test {
 protected:
  Engine engine;
  Object* root = nullptr;
  Object* shots[4] = {};
  Object* cams[4] = {};
  void SetUp() override {
    engine.buildObjects([&](Engine& e) {
      root = &e.createObject("CutScene");
      auto& c = root->addComponent<CutScene17>();
      // Pointers to the numbered fields let one loop wire shot i and camera i as a pair.
      Ref<Object>* s[] = {&c.cutScene_1, &c.cutScene_2, &c.cutScene_3, &c.cutScene_4};
      Ref<Object>* k[] = {&c.camera_1, &c.camera_2, &c.camera_3, &c.camera_4};
      for (int i = 0; i < 4; ++i) {
        shots[i] = &e.createObject("Shot" + std::to_string(i + 1));
        cams[i] = &e.createObject("Camera" + std::to_string(i + 1));
        *s[i] = shots[i];
        *k[i] = cams[i];
      }
      // The root stays off after the build, so a test decides when time zero is. The shots and
      // cameras are not its children, so switching the root off later does not hide them.
      root->setActive(false);
    });
  }
  /// The one shot (1-based) whose content and camera are up, 0 when it is not exactly one.
  int shownShot() const {
    int shown = 0;
    for (int i = 0; i < 4; ++i) {
      if (shots[i]->activeSelf() != cams[i]->activeSelf()) return 0;
      if (shots[i]->activeSelf()) {
        if (shown) return 0;
        shown = i + 1;
      }
    }
    return shown;
  }
};

TEST_F(CutSceneTest, FourShotsAtZeroOneAndAHalfTwoAndAHalfFourAndAHalfSeconds) {
  root->setActive(true);
  struct Mark {
    double at;
    int shot;
  };
  // The marks sit 0.1 s either side of the changes at 1.5, 2.5 and 4.5 s, and the one at 10 s
  // shows that the last shot stays up.
  const Mark marks[] = {{0.1, 1}, {1.4, 1}, {1.6, 2}, {2.4, 2}, {2.6, 3}, {4.4, 3}, {4.6, 4}, {10, 4}};
  double t = 0;
  for (const Mark& m : marks) {
    // runFor takes a duration, so the time already run is subtracted: going from the mark at 1.4
    // to the one at 1.6 runs 0.2 s.
    engine.runFor(m.at - t);
    t = m.at;
    EXPECT_EQ(shownShot(), m.shot) << "at " << m.at << " s";
  }
}

TEST_F(CutSceneTest, PlaysOncePerLifetimeAndStandsStillWhilePaused) {
  root->setActive(true);
  engine.runFor(1);
  engine.setTimeScale(0);
  engine.runFor(5);
  EXPECT_EQ(shownShot(), 1) << "scaled time";
  engine.setTimeScale(1);
  // Scaled time is now 1 + 0.7 = 1.7 s, just past the first change. Had the 5 s pause counted, the
  // fourth shot would be showing.
  engine.runFor(0.7);
  EXPECT_EQ(shownShot(), 2);
  root->setActive(false);
  root->setActive(true);
  // Ample time for the third and fourth shots, had the sequence resumed or begun again.
  engine.runFor(10);
  EXPECT_EQ(shownShot(), 2) << "deactivation ended the sequence; reactivation does not restart it";
}

class TraverseTest : public ::testing::Test {
 protected:
  Engine engine;
  // Must stay below engine: members are initialised in declaration order, and this one uses the
  // engine.
  PhysicsSystem& physics = engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  std::vector<std::string> logs;
  void SetUp() override {
    engine.log().setEcho(false);
    engine.trace().setListener([&](const std::string& l) {
      // Trace lines are JSON text. Only those of type log are kept, and the value is cut from
      // behind the 8 characters of the key and its opening quote up to the next quote, so a logged
      // count of 2 is stored as "2".
      auto at = l.find("\"text\":\"");
      if (l.find("\"type\":\"log\"") != l.npos && at != l.npos)
        logs.push_back(l.substr(at + 8, l.find('"', at + 8) - at - 8));
    });
  }
};

TEST_F(TraverseTest, DefaultModeLeavesOnlyTriggersWithoutBodiesOrJoints) {
  BoxCollider *a = nullptr, *b = nullptr, *hidden = nullptr;
  Rigidbody* body = nullptr;
  FixedJoint* joint = nullptr;
  engine.buildObjects([&](Engine& e) {
    Object& top = e.createObject("Props");
    a = &top.addComponent<BoxCollider>();
    Object& crate = e.createObject("Crate", &top);
    b = &crate.addComponent<BoxCollider>();
    body = &crate.addComponent<Rigidbody>();
    joint = &crate.addComponent<FixedJoint>();
    Object& off = e.createObject("Off", &top);
    hidden = &off.addComponent<BoxCollider>();
    off.setActive(false);
    top.addComponent<traverseALL>();
  });
  // No tick runs between the build and these checks, so the walker must have finished by the time
  // buildObjects returns.
  EXPECT_TRUE(a->isTrigger);
  EXPECT_TRUE(b->isTrigger);
  EXPECT_TRUE(body->destroyed());
  EXPECT_TRUE(joint->destroyed());
  EXPECT_FALSE(hidden->isTrigger) << "inactive objects are left alone";
}

TEST_F(TraverseTest, SetCollidersAddsMeshCollidersWhereMissingAndLogsTheCount) {
  Object* bare = nullptr;
  engine.buildObjects([&](Engine& e) {
    Object& top = e.createObject("Campus");
    top.addComponent<traverseALL>().whatDoYouWantToDo = traverseALL::types_::setColliders;
    // It has no renderer, so it gets no collider and is not counted. Wall already has a collider,
    // which leaves Bench as the 1 in the log.
    e.createObject("ziddi", &top);
    bare = &e.createObject("Bench", &top);
    bare->addComponent<MeshRenderer>();
    Object& walled = e.createObject("Wall", &top);
    walled.addComponent<MeshRenderer>();
    walled.addComponent<BoxCollider>();
  });
  engine.tick();
  ASSERT_NE(bare->getComponent<MeshCollider>(), nullptr);
  // Adding the collider must leave the object in its place in the tree.
  EXPECT_EQ(bare->parent()->name(), "Campus");
  EXPECT_EQ(logs, (std::vector<std::string>{"1"}));

  // The first tree still exists in the same engine, so the single "0" below also shows that its
  // walker does not report again.
  logs.clear();
  engine.buildObjects([&](Engine& e) {
    Object& top = e.createObject("AllCovered");
    top.addComponent<traverseALL>().whatDoYouWantToDo = traverseALL::types_::setColliders;
    Object& w = e.createObject("Wall", &top);
    w.addComponent<MeshRenderer>();
    w.addComponent<BoxCollider>();
  });
  engine.tick();
  EXPECT_EQ(logs, (std::vector<std::string>{"0"}));
}

TEST_F(TraverseTest, TestModeLogsChildrenRenderersAndActiveObjects) {
  engine.buildObjects([&](Engine& e) {
    Object& top = e.createObject("Top");
    top.addComponent<traverseALL>().whatDoYouWantToDo = traverseALL::types_::testTraverser;
    top.addComponent<MeshRenderer>();
    Object& a = e.createObject("A", &top);
    e.createObject("A1", &a).addComponent<MeshRenderer>();
    Object& off = e.createObject("Off", &top);
    off.addComponent<MeshRenderer>();
    // Its own flag stays on, but its parent is off, so it must not count as active.
    e.createObject("OffChild", &off);
    off.setActive(false);
  });
  engine.tick();
  // Two direct children; renderers on Top and A1 (not Off); Top, A, A1 active.
  EXPECT_EQ(logs, (std::vector<std::string>{"2", "2", "3"}));
}

}  // namespace
