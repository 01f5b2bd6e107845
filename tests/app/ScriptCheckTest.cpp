// The script runner's checks against a hand-built scene: what "active" means.
#include <gtest/gtest.h>

#include "app/Script.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace {

TEST(ScriptCheck, ActiveMeansShownInTheHierarchyNotOnlySwitchedOn) {
  eng::Engine engine;
  engine.log().setEcho(false);
  engine.buildObjects([](eng::Engine& e) {
    eng::Object& hidden = e.createObject("HiddenPanel");
    e.createObject("Button", &hidden);  // switched on itself, under a hidden parent
    hidden.setActive(false);
  });
  // `failed` is the number of checks expected not to hold; anything above zero must also make
  // run() return 1.
  struct Case {
    const char* script;
    int failed;
  };
  // The first script finds the button both by its bare name and by its path, and the two must
  // agree.
  const Case cases[] = {
      {"check inactive Button\ncheck inactive HiddenPanel/Button\n", 0},
      {"check active Button\n", 1},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<app::Script> script = app::parseScript(c.script, "check.script", error);
    ASSERT_TRUE(script) << error;
    // Each frame the runner asks for is one tick of this engine.
    app::ScriptRunner runner(engine, {.frame = [&] { engine.tick(); }});
    EXPECT_EQ(runner.run(*script), c.failed ? 1 : 0) << c.script;
    EXPECT_EQ(runner.failedChecks(), c.failed) << c.script;
  }
}

// Both ends, 0 and 3600, are allowed, and a hundredth of a second more is refused by the parser.
TEST(ScriptCheck, AWaitIsBoundedToAnHour) {
  // Checked only: running an hour of frames is not what this is about.
  std::string error;
  EXPECT_TRUE(app::parseScript("wait 0\nwait 3600\n", "wait.script", error)) << error;
  EXPECT_FALSE(app::parseScript("wait 3600.01\n", "wait.script", error));
  EXPECT_EQ(error, "wait.script:1: 'wait' needs a number of seconds from 0 to 3600");
}

// Shows its target after a number of frames, as a screen that takes its time to come up.
struct ShowAfter : eng::Component {
  // Frames left to wait. At 0 the component is idle, so the target is switched on once and not
  // again.
  int frames = 0;
  // Not owned, and must be set before the count reaches 0.
  eng::Object* target = nullptr;
  void update() override {
    if (frames > 0 && --frames == 0) target->setActive(true);
  }
};

TEST(ScriptCheck, UntilWaitsForTheStateAndFailsOnlyWhenTimeRunsOut) {
  eng::Engine engine;
  engine.log().setEcho(false);
  engine.buildObjects([](eng::Engine& e) {
    eng::Object& later = e.createObject("Later");
    later.setActive(false);
    e.createObject("Never").setActive(false);
    auto& show = e.createObject("Timer").addComponent<ShowAfter>();
    show.frames = 40;
    show.target = &later;
  });
  std::string error;
  // Three outcomes: Later comes up within its limit, Never is inactive from the start so that wait
  // ends at once, and the last wait runs out after half a second.
  std::optional<app::Script> script =
      app::parseScript("until active Later 60\nuntil inactive Never 1\nuntil active Never 0.5\n", "until.script", error);
  ASSERT_TRUE(script) << error;
  int frames = 0;
  app::ScriptRunner runner(engine, {.frame = [&] {
                                      engine.tick();
                                      ++frames;
                                    }});
  const double start = engine.clock().now();
  EXPECT_EQ(runner.run(*script), 1);
  EXPECT_EQ(runner.failedChecks(), 1) << "only the object that never comes";
  EXPECT_GE(frames, 40) << "waited for the slow one";
  // The small tolerance allows for rounding in the summed frame times.
  EXPECT_GE(engine.clock().now() - start, 0.5 - 1e-6) << "gave the missing one its time";
  // 40 frames of 1/60 s take about 0.67 s, and the failed wait adds 0.5 s, so about 1.2 s in all.
  // Sitting out the 60 s limit would go far past 5.
  EXPECT_LT(engine.clock().now() - start, 5) << "and no more: the state that held ended its wait at once";

  // A wrong state word, a missing limit and a limit that is too large are each refused at parsing.
  for (const char* bad : {"until shown Later 1\n", "until active Later\n", "until active Later 1e9\n"})
    EXPECT_FALSE(app::parseScript(bad, "until.script", error)) << bad;
}

}  // namespace
