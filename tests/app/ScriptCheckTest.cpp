// The script runner's checks against a hand-built scene: what "active" means.
#include <gtest/gtest.h>

#include "app/Script.h"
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
  struct Case {
    const char* script;
    int failed;
  };
  const Case cases[] = {
      {"check inactive Button\ncheck inactive HiddenPanel/Button\n", 0},
      {"check active Button\n", 1},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<app::Script> script = app::parseScript(c.script, "check.script", error);
    ASSERT_TRUE(script) << error;
    app::ScriptRunner runner(engine, {.frame = [&] { engine.tick(); }});
    EXPECT_EQ(runner.run(*script), c.failed ? 1 : 0) << c.script;
    EXPECT_EQ(runner.failedChecks(), c.failed) << c.script;
  }
}

TEST(ScriptCheck, AWaitIsBoundedToAnHour) {
  // Checked only: running an hour of frames is not what this is about.
  std::string error;
  EXPECT_TRUE(app::parseScript("wait 0\nwait 3600\n", "wait.script", error)) << error;
  EXPECT_FALSE(app::parseScript("wait 3600.01\n", "wait.script", error));
  EXPECT_EQ(error, "wait.script:1: 'wait' needs a number of seconds from 0 to 3600");
}

}  // namespace
