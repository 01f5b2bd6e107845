// The whole game from a fresh data folder, through the real screens: the splash,
// the menus, the level selection, then every level's objective, play by the
// autopilot, the level-complete dialog and its next button (back through the
// menus for the last level). The last level is first lost on purpose to its
// chasing guard, retried, and won; its next button is then hidden.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/AllLevelsScript.h"
#include "tests/scenario/GameRun.h"

namespace {

using scenario::allLevelsScript;
using scenario::kLevelBound;
using scenario::kLevels;

// Time of the first trace entry at or after `from` whose log text or analytics event is `text`.
double timeOf(const scenario::GameRun& run, const std::string& text, double from = 0) {
  for (const auto& t : run.trace) {
    const double time = t.value("time", 0.0);
    if (time < from) continue;
    const std::string type = t.value("type", "");
    const std::string what = type == "log" ? t.value("text", "") : type == "analytics" ? t.value("event", "") : "";
    if (what == text) return time;
  }
  return -1;
}

TEST(AllLevels, EveryLevelIsPlayedThroughTheScreensByTheAutopilot) {
  const scenario::GameRun run = scenario::runGame("all-levels", allLevelsScript());
  ASSERT_FALSE(run.trace.empty()) << "no trace in " << run.folder;
  for (const auto* c : run.ofType("check"))
    EXPECT_TRUE(c->value("ok", false)) << "check failed: " << c->value("what", "");
  for (const auto* e : run.ofType("script")) ADD_FAILURE() << "script stopped: " << e->dump();
  EXPECT_EQ(run.exitStatus, 0) << "trace in " << run.folder;

  // The stored progress grows one level at a time, once per level.
  std::vector<int> unlocked;
  for (const auto* p : run.ofType("pref"))
    if (p->value("key", "") == "kKEYMaxUnlockedLvl") unlocked.push_back(p->value("value", -1));
  std::vector<int> expected;
  for (int n = 1; n <= kLevels; ++n) expected.push_back(n);
  EXPECT_EQ(unlocked, expected);

  // Each level: its start is reported, then its completion within the bound from the OK tap.
  std::vector<double> okTaps;
  for (const auto* c : run.ofType("click"))
    if (c->value("button", "").find("ObjectiveOkBtn") != std::string::npos) okTaps.push_back(c->value("time", 0.0));
  ASSERT_EQ(okTaps.size(), size_t(kLevels + 1)) << "one OK per level, and one more for the retry";
  double from = 0;
  for (int n = 0; n < kLevels; ++n) {
    const std::string level = "Level_No_" + std::to_string(n + 1);
    const double ok = okTaps[size_t(n == kLevels - 1 ? n + 1 : n)];
    const double play = timeOf(run, level + "_Play", from);
    const double complete = timeOf(run, level + "_Complete", from);
    SCOPED_TRACE(level);
    EXPECT_GE(play, 0) << "its start is reported";
    ASSERT_GE(complete, 0) << "never completed";
    EXPECT_LT(complete - ok, kLevelBound[n]);
    EXPECT_GT(complete - ok, 1) << "not finished before it was walked";
    from = complete;
  }
  // The failed first try of the last level is reported, and before its completion.
  const double fail = timeOf(run, "Level_No_20_Fail");
  EXPECT_GE(fail, 0);
  EXPECT_LT(fail, timeOf(run, "Level_No_20_Complete"));
  // A failed run keeps its folder (script, trace, data) for a look.
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(run.folder);
}

}  // namespace
