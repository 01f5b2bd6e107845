// A patrolling guard of the real campus walks at the speed its level gives it, not at a
// default: the Teacher of level 7 is written at 1 m/s, slower than any default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/nav/Navigation.h"
#include "tests/game/bot/CampusFixture.h"

namespace {

TEST_F(CampusFixture, APatrollingGuardWalksAtItsAuthoredSpeed) {
  load(6, 6);
  eng::Object* guard = levelObject().findChild("LevelProps/Teacher");
  ASSERT_TRUE(guard);
  ASSERT_TRUE(guard->activeInHierarchy());
  constexpr float kAuthored = 1.0f;
  // Its fastest over half-second spans of its walk: the crowd eases in and out at the ends.
  float fastest = 0, walked = 0;
  eng::Vec3 from = guard->position();
  double spanStart = engine->time().time;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    engine->tick();
    const double span = engine->time().time - spanStart;
    if (span < 0.5) continue;
    const eng::Vec3 at = guard->position();
    const float moved = std::hypot(at.x - from.x, at.z - from.z);
    fastest = std::max(fastest, float(moved / span));
    walked += moved;
    from = at;
    spanStart = engine->time().time;
  }
  EXPECT_GT(walked, 8) << "the guard walks its route";
  EXPECT_NEAR(fastest, kAuthored, 0.06f);
}

}  // namespace
