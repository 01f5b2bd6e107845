// The cheap update of far agents must not change how a level plays: the autopilot plays each
// campus level headless twice in this run, once with every agent fully updated every step and
// once with the cheap update of far agents, and must finish on the same frame both times.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/levels/LevelScene.h"

namespace {

constexpr int kLevels = 20;
constexpr double kGiveUpSeconds = 90;

struct Play {
  int frames = -1;
  bool completed = false;
  int farSteps = 0;  // steps in which some agent got the cheap update or waited
  int agents = 0;
};

Play play(int level, const game::campus::CampusData& campus, bool cheapFarAgents) {
  eng::Engine engine;
  bench::loadLevelScene(engine, level, campus);
  eng::NavSystem* nav = engine.system<eng::NavSystem>();
  nav->crowdDetail.enabled = cheapFarAgents;
  Play p;
  if (!bench::startAutopilot(engine)) return p;
  const double start = engine.time().time;
  p.frames = 0;
  while (!bench::levelOver(engine) && engine.time().time - start < kGiveUpSeconds) {
    engine.tick();
    ++p.frames;
    p.farSteps += nav->lastFarAgents() + nav->lastWaitingAgents() > 0;
    p.agents = std::max(p.agents, nav->crowdSize());
  }
  p.completed = bench::isActive(engine, "LevelCompleteScreen");
  return p;
}

TEST(CrowdDetail, EveryLevelEndsOnTheSameFrameWithTheCheapFarUpdateAsWithout) {
  std::vector<std::string> warnings;
  std::string error;
  auto campus = game::campus::loadCampusData(game::campus::defaultCampusPath(), warnings, error);
  ASSERT_TRUE(campus) << error;
  int levelsWithFarAgents = 0;
  for (int level = 0; level < kLevels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    const Play full = play(level, *campus, false);
    const Play cheap = play(level, *campus, true);
    EXPECT_TRUE(full.completed);
    EXPECT_EQ(full.frames, cheap.frames);
    EXPECT_EQ(full.farSteps, 0) << "switched off, every agent gets the full update";
    levelsWithFarAgents += cheap.farSteps > 0;
  }
  // Otherwise the comparison above would prove nothing about the cheap update.
  EXPECT_GT(levelsWithFarAgents, 0);
}

}  // namespace
