/*
 * Checks when the engine calls the methods of components, what a scene load keeps or replaces, and
 * what lookups return while objects change. Test components append "id.step" to one shared list,
 * and the tests compare that list with the full expected order, so an extra call fails as surely
 * as a missing one. Loads and destructions are followed by tick() before their final results are
 * read. Each test has its own Engine, and the fixture clears the list first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Visual.h"

using namespace eng;

namespace {

// Kept outside the components so that an entry written in onDestroy outlives the component that
// wrote it.
std::vector<std::string> g_calls;

struct Recorder : Component {
  std::string id;
  explicit Recorder(std::string i) : id(std::move(i)) {}
  void awake() override { g_calls.push_back(id + ".awake"); }
  void onEnable() override { g_calls.push_back(id + ".enable"); }
  void start() override { g_calls.push_back(id + ".start"); }
  void update() override { g_calls.push_back(id + ".update"); }
  void onDisable() override { g_calls.push_back(id + ".disable"); }
  void onDestroy() override { g_calls.push_back(id + ".destroy"); }
};

struct Single : Component {
  // Static, so the objects of two separate scene loads compete for the same slot. SetUp does not
  // reset it.
  static inline Ref<Single> instance;
  std::string id;
  explicit Single(std::string i) : id(std::move(i)) {}
  void awake() override {
    // Recorded before the claim, so a duplicate that loses still leaves its awake entry.
    g_calls.push_back(id + ".awake");
    claimSingleInstance(instance, *this);
  }
  void onEnable() override { g_calls.push_back(id + ".enable"); }
  void start() override { g_calls.push_back(id + ".start"); }
  void onDestroy() override { g_calls.push_back(id + ".destroy"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  Engine engine;
};

TEST_F(LifecycleTest, SceneLoadRunsAllCreatedStepsBeforeAnyFirstRun) {
  engine.registerScene("A", [](Engine& e) {
    e.createObject("a").addComponent<Recorder>("a");
    Object& b = e.createObject("b");
    b.addComponent<Recorder>("b");
    e.createObject("off").setActive(false);
    // The object is already inactive when the component is added, so no created step may run for
    // it. The lookup passes true and must find it, as the result is used without a null check.
    e.findObjectByPath("off", true)->addComponent<Recorder>("off");
  });
  engine.loadSceneByName("A");
  engine.tick();
  // Awake and enable run object by object in creation order, then all the starts, then the
  // updates. A start() can therefore rely on the awake() of objects created after its own.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "a.start", "b.start",
                                               "a.update", "b.update"}));
}

TEST_F(LifecycleTest, DeactivationAndReactivation) {
  Object* child = nullptr;
  engine.buildObjects([&](Engine& e) {
    Object& parent = e.createObject("parent");
    child = &e.createObject("child", &parent);
    child->addComponent<Recorder>("c");
    // The child was still active when its component was added. That no call was made shows that
    // buildObjects holds the created step back until the callback has ended.
    child->setActive(false);
  });
  EXPECT_TRUE(g_calls.empty()) << "inactive objects have no created step";
  child->setActive(true);
  engine.tick();
  // Switching the parent off and on within one frame still gives the child both a disable and an
  // enable; the two do not cancel out. Awake and start are not repeated.
  child->parent()->setActive(false);
  child->parent()->setActive(true);
  engine.tick();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.awake", "c.enable", "c.start", "c.update", "c.disable", "c.enable",
                                               "c.update"}));
}

TEST_F(LifecycleTest, DuplicateSingleInstanceDestroyedInCreatedStepNeverEnables) {
  engine.registerScene("S", [](Engine& e) { e.createObject("single").addComponent<Single>("s"); });
  engine.loadSceneByName("S");
  engine.tick();
  engine.loadSceneByName("S");
  engine.tick();
  // The second awake and the destroy belong to the duplicate. The first object outlives the second
  // load although the scene function does not mark it persistent, so that must come from
  // claimSingleInstance.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"s.awake", "s.enable", "s.start", "s.awake", "s.destroy"}));
  EXPECT_EQ(engine.findObjectsOfType<Single>().size(), 1u);
  EXPECT_TRUE(Single::instance);
}

TEST_F(LifecycleTest, SceneLoadReplacesNonPersistentObjectsAndKeepsPersistentOnes) {
  engine.registerScene("A", [](Engine& e) {
    e.createObject("keep").markPersistent();
    e.createObject("temp").addComponent<Recorder>("t");
  });
  engine.registerScene("B", [](Engine& e) { e.createObject("b"); });
  engine.loadSceneByName("A");
  engine.tick();
  // A Ref reads as false once its object is gone, where a plain pointer would dangle after the
  // load.
  Ref<Object> temp(engine.findObjectByPath("temp"));
  // Scenes are numbered from 0 in the order they were registered, so 1 is B.
  engine.loadSceneAtIndex(1);
  engine.tick();
  EXPECT_FALSE(temp);
  EXPECT_NE(engine.findObjectByPath("keep"), nullptr);
  EXPECT_NE(engine.findObjectByPath("b"), nullptr);
  EXPECT_EQ(engine.activeSceneName(), "B");
  EXPECT_EQ(g_calls.back(), "t.destroy");
}

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndAndStopsCalls) {
  Object* o = nullptr;
  engine.buildObjects([&](Engine& e) {
    o = &e.createObject("o");
    o->addComponent<Recorder>("o");
  });
  engine.tick();
  Ref<Object> ref(o);
  engine.destroy(*o);
  EXPECT_TRUE(ref) << "destruction waits for the end of the frame";
  engine.tick();
  EXPECT_FALSE(ref);
  // Two ticks but a single update: an object waiting for destruction gets no more updates, only
  // its disable and destroy.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.awake", "o.enable", "o.start", "o.update", "o.disable",
                                               "o.destroy"}));
}

TEST(ObjectLookup, APathEndingMatchesWholeNamesOnly) {
  Engine engine;
  Object *resume = nullptr, *otherResume = nullptr;
  engine.buildObjects([&](Engine& e) {
    // Created first, so a lookup that also takes a name's tail would find it first.
    otherResume = &e.createObject("Resume", &e.createObject("XPause"));
    resume = &e.createObject("Resume", &e.createObject("Pause", &e.createObject("Canvas")));
  });
  EXPECT_EQ(engine.findObjectByPath("Pause/Resume"), resume);
  // A path may begin at any ancestor; it need not start at the root.
  EXPECT_EQ(engine.findObjectByPath("Canvas/Pause/Resume"), resume);
  EXPECT_EQ(engine.findObjectByPath("XPause/Resume"), otherResume);
  // As plain text this is the tail of both "Pause/Resume" and "XPause/Resume", but "use" is no
  // object's whole name.
  EXPECT_EQ(engine.findObjectByPath("use/Resume"), nullptr);
  EXPECT_EQ(engine.findObjectByPath("anvas/Pause/Resume"), nullptr);
}

}  // namespace

// A lookup made every frame reads the engine's list of enabled components of its type: the list
// must agree with a walk of the scene whatever is enabled, disabled, deactivated or destroyed.
TEST(RegistryTest, EnabledCamerasAgreeWithAWalkOfTheSceneThroughEveryChange) {
  Engine engine;
  std::vector<Camera*> cams;
  std::vector<Object*> objs;
  Object& parent = engine.createObject("Parent");
  for (int i = 0; i < 4; ++i) {
    // Cam2 alone sits under Parent, so switching Parent off must take exactly one camera away,
    // from 4 to 3.
    Object& o = engine.createObject("Cam" + std::to_string(i), i == 2 ? &parent : nullptr);
    objs.push_back(&o);
    cams.push_back(&o.addComponent<Camera>());
  }
  // The slow reference answer: search the scene, then filter. The list under test is read by
  // registered() below.
  auto walked = [&] {
    std::vector<Camera*> out;
    for (Camera* c : engine.findObjectsOfType<Camera>())
      if (c->enabled()) out.push_back(c);
    return out;
  };
  auto registered = [&] {
    std::vector<Camera*> out;
    for (Camera* c : engine.enabledOf<Camera>()) out.push_back(c);
    return out;
  };
  engine.tick();
  EXPECT_EQ(registered(), walked());
  EXPECT_EQ(registered().size(), 4u);
  // Re-enabled in another order, the list keeps the scene's order.
  cams[0]->setEnabled(false);
  cams[1]->setEnabled(false);
  cams[1]->setEnabled(true);
  cams[0]->setEnabled(true);
  // A list that merely appended on enable would now end with Cam1, Cam0.
  EXPECT_EQ(registered(), walked());
  parent.setActive(false);
  EXPECT_EQ(registered(), walked());
  EXPECT_EQ(registered().size(), 3u);
  parent.setActive(true);
  objs[3]->setTag("MainCamera");
  EXPECT_EQ(Camera::main(), cams[3]);
  engine.destroy(*objs[3]);
  EXPECT_EQ(registered(), walked()) << "an object waiting for destruction is already gone from lookups";
  EXPECT_EQ(Camera::main(), nullptr);
  // The object is really removed here. It had already left the list, so the count must stay at 3
  // and not drop twice.
  engine.tick();
  EXPECT_EQ(registered(), walked());
  EXPECT_EQ(registered().size(), 3u);
}
