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

}  // namespace
