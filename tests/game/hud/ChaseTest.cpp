// The last level's chase is fair: from each start the autopilot, reacting as a
// quick player does (0.3 s), wins with seconds to spare, and the same autopilot
// waiting 2 s is caught, the catch acted out before the level fails. The
// opening look at the guard holds guard and player still, and a tap skips it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/nav/Navigation.h"
#include "game/bot/Autopilot.h"
#include "game/bot/LevelBot.h"
#include "game/hud/ChaseOpening.h"
#include "game/hud/GuardGrab.h"
#include "game/hud/MissionTracker.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;

namespace {

constexpr int kLastLevel = 19;

struct ChaseResult {
  bool won = false, lost = false;
  double grabToFail = -1;   // scaled seconds from the grab to the fail dialog
  float spareSeconds = 0;   // how far behind the guard was at the finish, in its running time
};

class Chase : public CampusFixture {
 protected:
  game::hud::ChaseOpening* opening() { return engine->findObjectOfType<game::hud::ChaseOpening>(); }

  ChaseResult play(float reactionSeconds, Vec3 startOffset) {
    ChaseResult r;
    load(kLastLevel);
    eng::Object* guard = engine->findObjectByPath("Level_19/ChasingGuard");
    EXPECT_TRUE(guard);
    if (!guard) return r;
    auto* tracker = engine->findObjectOfType<game::hud::MissionTracker>();
    EXPECT_TRUE(game::hud::runningChaseOpening(*engine)) << "the level opens on the guard";
    eng::Object* player = tracker->goal().mover;
    EXPECT_TRUE(player);
    if (!player) return r;
    player->setPosition(player->position() + startOffset);
    const Vec3 guardAt = guard->position(), playerAt = player->position();
    engine->runFor(game::hud::ChaseOpening::kLookSeconds + 0.1);
    EXPECT_FALSE(game::hud::runningChaseOpening(*engine));
    EXPECT_LT(distance(guard->position(), guardAt), 0.3f) << "the guard waits for the look";
    EXPECT_LT(distance(player->position(), playerAt), 0.3f);
    // Control is given: the player takes this long to react.
    std::string error;
    EXPECT_TRUE(game::bot::setAutopilot(*engine, true, error)) << error;
    engine->system<game::bot::LevelBot>()->setReactionDelay(reactionSeconds);

    auto* grab = guard->getComponent<game::hud::GuardGrab>();
    const float guardSpeed = guard->getComponent<NavMeshAgent>()->speed;
    double grabbedAt = -1;
    for (int frame = 0; frame < 60 * 60 && !r.won && !r.lost; ++frame) {
      engine->tick();
      if (frame == 30) {
        EXPECT_TRUE(active("DangerMeter")) << "the chase shows how close the guard is";
      }
      if (grab->grabbing() && grabbedAt < 0) grabbedAt = engine->time().time;
      if (tracker->finished() && r.spareSeconds == 0 && tracker->chaserDistance())
        r.spareSeconds = *tracker->chaserDistance() / guardSpeed;
      r.won = active("LevelCompleteScreen");
      r.lost = active("LevelFailScreen");
    }
    if (r.lost && grabbedAt >= 0) r.grabToFail = engine->time().time - grabbedAt;
    game::bot::setAutopilot(*engine, false, error);
    return r;
  }
};

// The authored start, and a stride off it every way: a player never stands exactly there.
const Vec3 kStarts[] = {{0, 0, 0}, {1.5f, 0, 0}, {-1.5f, 0, 0}, {0, 0, 1.5f}, {0, 0, -1.5f}};

TEST_F(Chase, AQuickPlayerWinsWithSecondsToSpareAndOneWhoWaitsTwoSecondsIsCaught) {
  for (const Vec3& offset : kStarts) {
    SCOPED_TRACE("start moved by " + std::to_string(offset.x) + ", " + std::to_string(offset.z));
    const ChaseResult quick = play(0.3f, offset);
    EXPECT_TRUE(quick.won);
    EXPECT_FALSE(quick.lost);
    EXPECT_GT(quick.spareSeconds, 2.0f) << "the guard is close, but not on the player's heels at the gate";

    const ChaseResult slow = play(2.0f, offset);
    EXPECT_TRUE(slow.lost);
    EXPECT_FALSE(slow.won);
    EXPECT_NEAR(slow.grabToFail, game::hud::GuardGrab::kGrabSeconds, 0.1) << "the grab is seen before the fail";
  }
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
