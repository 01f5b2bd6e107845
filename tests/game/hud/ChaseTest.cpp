// The last level's chase is fair to a person: a bot with a person's hands (the
// keyboard, half a second late, a correction at most every quarter second) gets
// away from nearly every start, and the same bot standing still for a second
// after the opening look is caught. The catch is acted out as the first beat of
// the level-failed sequence. A key held through the opening look walks on at
// once; the start faces down the way out, which no building blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/bot/Autopilot.h"
#include "game/bot/LevelBot.h"
#include "game/hud/ChaseOpening.h"
#include "game/hud/MissionTracker.h"
#include "game/level/GuardGrab.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;

namespace {

constexpr int kLastLevel = 19;

struct ChaseResult {
  bool won = false, lost = false;
  bool grabbedBeforeFail = false;  // the guard had hold of the player before the dialog came up
  double grabToFail = -1;          // scaled seconds from the grab to the fail dialog
};

class Chase : public CampusFixture {
 protected:
  eng::Object* guard() { return engine->findObjectByPath("Level_19/ChasingGuard"); }
  eng::Object* player() {
    auto* tracker = engine->findObjectOfType<game::hud::MissionTracker>();
    return tracker ? tracker->goal().mover : nullptr;
  }

  /// Plays the last level, player and guard moved by `startOffset`, with a person's hands, standing
  /// for `standSeconds` once the opening look has given control.
  ChaseResult play(float standSeconds, Vec3 startOffset) {
    ChaseResult r;
    load(kLastLevel);
    eng::Object* g = guard();
    eng::Object* p = player();
    EXPECT_TRUE(g && p);
    if (!g || !p) return r;
    EXPECT_TRUE(game::hud::runningChaseOpening(*engine)) << "the level opens on the guard";
    // The whole chase shifted: the guard's head start stays what the level gives.
    p->setPosition(p->position() + startOffset);
    g->setPosition(g->position() + startOffset);
    std::string error;
    EXPECT_TRUE(game::bot::setAutopilot(*engine, true, error)) << error;
    auto* bot = engine->system<game::bot::LevelBot>();
    bot->setHumanLimits(game::bot::HumanLimits{});
    bot->setReactionDelay(standSeconds);

    auto* grab = g->getComponent<game::GuardGrab>();
    double grabbedAt = -1;
    for (int frame = 0; frame < 90 * 60 && !r.won && !r.lost; ++frame) {
      engine->tick();
      if (grab->grabbing() && grabbedAt < 0) grabbedAt = engine->time().time;
      r.won = active("LevelCompleteScreen");
      r.lost = active("LevelFailScreen");
    }
    r.grabbedBeforeFail = grabbedAt >= 0;
    if (r.lost && grabbedAt >= 0) r.grabToFail = engine->time().time - grabbedAt;
    game::bot::setAutopilot(*engine, false, error);
    return r;
  }
};

// The authored start, and the chase a stride off it every way: the same head start down a
// slightly different line past the same corners.
const Vec3 kStarts[] = {{0, 0, 0}, {1.5f, 0, 0}, {-1.5f, 0, 0}, {0, 0, 1.5f}, {0, 0, -1.5f}};

TEST_F(Chase, APersonsHandsGetAwayAndStandingStillASecondIsCaught) {
  int wins = 0, caught = 0;
  for (const Vec3& offset : kStarts) {
    SCOPED_TRACE("start moved by " + std::to_string(offset.x) + ", " + std::to_string(offset.z));
    const ChaseResult quick = play(0, offset);
    wins += quick.won;
    EXPECT_NE(quick.won, quick.lost);

    // Its hands add their own half second to the stand.
    const ChaseResult slow = play(1.0f - game::bot::HumanLimits{}.reactionSeconds, offset);
    caught += slow.lost;
    EXPECT_TRUE(slow.lost);
    EXPECT_TRUE(slow.grabbedBeforeFail);
    EXPECT_NEAR(slow.grabToFail, game::GuardGrab::kGrabSeconds, 0.1) << "the grab is seen before the fail";
  }
  std::printf("chase: a person's hands win %d of 5 starts; standing 1 s first is caught in %d of 5\n", wins, caught);
  EXPECT_GE(wins, 4);
}

TEST_F(Chase, AKeyHeldThroughTheOpeningLookWalksOnAtOnce) {
  load(kLastLevel);
  eng::Object* p = player();
  ASSERT_TRUE(p);
  ASSERT_TRUE(game::hud::runningChaseOpening(*engine));
  // Held before the look ends, as a player holds forward waiting for the go.
  engine->runFor(game::hud::ChaseOpening::kLookSeconds - 0.5);
  engine->input().setAxis("Vertical", InputSource::Keyboard, 1);
  for (int frame = 0; frame < 300 && game::hud::runningChaseOpening(*engine); ++frame) engine->tick();
  ASSERT_FALSE(game::hud::runningChaseOpening(*engine));
  const Vec3 at = p->position();
  engine->runFor(0.3);
  EXPECT_GT(distance(p->position(), at), 0.6f) << "a held key carries into play";
  engine->input().setAxis("Vertical", InputSource::Keyboard, 0);
}

TEST_F(Chase, TheStartFacesDownAWayOutThatNoBuildingBlocks) {
  load(kLastLevel);
  eng::Object* p = player();
  ASSERT_TRUE(p);
  eng::Object* goal = engine->findObjectOfType<game::hud::MissionTracker>()->goal().goal;
  ASSERT_TRUE(goal);
  std::vector<Vec3> way;
  ASSERT_TRUE(engine->system<NavSystem>()->findPath(p->position(), goal->position(), way));
  ASSERT_GE(way.size(), 2u);
  Vec3 leg = way[1] - p->position();
  leg.y = 0;
  const float facing = p->eulerAngles().y, along = std::atan2(leg.x, leg.z) * kRadToDeg;
  EXPECT_LT(std::fabs(deltaAngle(facing, along)), 10.0f) << "the start faces along the first leg";
  RaycastHit hit;
  const Vec3 chest = p->position() + Vec3{0, 1.2f, 0};
  EXPECT_FALSE(PhysicsSystem::active()->sphereCast(chest, 0.4f, leg, hit, leg.length(), LayerMask(1) << game::kWallLayer))
      << "something solid stands on the first leg, at " << hit.point.x << ", " << hit.point.z;
  EXPECT_GT(leg.length(), 20.0f) << "the first leg is a run, not a step";
}

TEST_F(Chase, ATapSkipsTheOpeningLook) {
  load(kLastLevel);
  ASSERT_TRUE(game::hud::runningChaseOpening(*engine));
  ASSERT_TRUE(active("SkipLook"));
  EXPECT_TRUE(active("LetterboxTop"));
  engine->findObjectByPath("SkipLook")->getComponent<UiButton>()->click();
  engine->tick();
  EXPECT_FALSE(game::hud::runningChaseOpening(*engine));
  EXPECT_FALSE(active("SkipLook"));
}

}  // namespace

