// Guidance on the real campus: the arrow follows the planned way round corners,
// the way is planned again when the player leaves it, and the edge marker says
// which way to turn for a goal to the left, to the right or behind.
#include "game/hud/Guidance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Visual.h"
#include "game/hud/ChaseOpening.h"
#include "game/hud/GoalBeacon.h"
#include "game/hud/GuideArrow.h"
#include "game/hud/MissionHud.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/TrailFade.h"
#include "game/level/VEOrbitCamera.h"
#include "game/level/VELevelParameters.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;
using game::hud::EdgeMarker;
using game::hud::ScreenSide;

namespace {

float yawTo(Vec3 from, Vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * kRadToDeg; }

TEST(EdgeMarker, SideAndAngleForGoalsLeftRightBehindAndInView) {
  // A camera at head height looking along +Z; goals on the ground around it.
  const Vec3 cam{0, 1.7f, 0};
  struct Case {
    const char* what;
    Vec3 goal;
    bool onScreen;
    ScreenSide side;
    float angle;  // degrees on the screen, 0 right, 90 up
    float tolerance;
  };
  const Case cases[] = {
      {"ahead", {0, 1.7f, 20}, true, ScreenSide::None, 0, 180},
      {"hard left", {-20, 1.7f, 2}, false, ScreenSide::Left, 180, 2},
      {"hard right", {20, 1.7f, 2}, false, ScreenSide::Right, 0, 2},
      {"behind on the ground", {0, 0, -20}, false, ScreenSide::Bottom, -90, 2},
      {"behind, a little right", {6, 0, -20}, false, ScreenSide::Right, -20, 25},
      {"behind, a little left", {-6, 0, -20}, false, ScreenSide::Left, -160, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EdgeMarker m = game::hud::edgeMarkerFor(cam, Quat::identity(), 60, 16.f / 9.f, c.goal);
    EXPECT_EQ(m.onScreen, c.onScreen);
    if (c.onScreen) continue;
    EXPECT_EQ(m.side, c.side);
    EXPECT_LT(std::fabs(deltaAngle(m.angle, c.angle)), c.tolerance) << m.angle;
    // On the inset border, never past it.
    EXPECT_LE(std::max(std::fabs(m.position.x), std::fabs(m.position.y)), 0.9f + 1e-4f);
    EXPECT_NEAR(std::max(std::fabs(m.position.x), std::fabs(m.position.y)), 0.9f, 1e-3f);
  }
  // The camera's own turn counts: turned to face the goal on the left, it is in view.
  EXPECT_TRUE(game::hud::edgeMarkerFor(cam, Quat::euler(0, -90, 0), 60, 16.f / 9.f, {-20, 1.7f, 2}).onScreen);
}

TEST(MinutesSeconds, ReadsAsAClock) {
  const std::pair<double, const char*> cases[] = {{0, "0:00"}, {7.9, "0:07"}, {61, "1:01"}, {600, "10:00"}, {-3, "0:00"}};
  for (auto [s, text] : cases) EXPECT_EQ(game::hud::minutesSeconds(s), text);
}

class GuidanceOnCampus : public CampusFixture {
 protected:
  game::hud::MissionTracker& tracker() { return *engine->findObjectOfType<game::hud::MissionTracker>(); }
  game::hud::GuideArrow& arrow() { return *engine->findObjectOfType<game::hud::GuideArrow>(); }
};

TEST_F(GuidanceOnCampus, ArrowTurnsToTheNextCornerOfTheWayNotStraightAtTheGoal) {
  load(4);  // the concert hall: the way leaves the plaza westwards round the buildings first
  engine->runFrames(30);
  const game::hud::GoalChoice& g = tracker().goal();
  ASSERT_TRUE(g.mover && g.goal);
  EXPECT_TRUE(g.goal->compareTag("Destination"));
  const auto& corners = tracker().path().corners();
  ASSERT_GE(corners.size(), 3u) << "the way turns at least one corner";
  const Vec3 at = g.mover->position();
  const float toCorner = yawTo(at, tracker().path().nextCorner());
  const float toGoal = yawTo(at, g.goal->position());
  ASSERT_GT(std::fabs(deltaAngle(toCorner, toGoal)), 15) << "a case where the corner and the goal differ";
  EXPECT_LT(std::fabs(deltaAngle(arrow().yaw(), toCorner)), 3);
  ASSERT_TRUE(arrow().shape->activeInHierarchy());
  // Flat on the ground just ahead of the character, on the way to the corner.
  const Vec3 place = arrow().object().position();
  EXPECT_GT(place.y - at.y, 0);
  EXPECT_LT(place.y - at.y, 0.15f) << "on the ground";
  EXPECT_GT((arrow().object().rotation() * Vec3::up()).y, 0.999f) << "lying flat";
  EXPECT_LT(std::fabs(deltaAngle(yawTo(at, place), toCorner)), 3) << "ahead of the character along the way";

  // The distance is along the way, so longer than the straight line, and it is what the HUD shows.
  float along = distance(at, corners[tracker().path().nextIndex()]);
  for (size_t i = tracker().path().nextIndex() + 1; i < corners.size(); ++i) along += distance(corners[i - 1], corners[i]);
  ASSERT_TRUE(tracker().distance());
  EXPECT_NEAR(*tracker().distance(), along, 1.0f);
  EXPECT_GT(*tracker().distance(), std::hypot(g.goal->position().x - at.x, g.goal->position().z - at.z));
  eng::Object* text = engine->findObjectByPath("DistanceText");
  ASSERT_TRUE(text && text->activeInHierarchy());
  EXPECT_EQ(text->getComponent<eng::UiText>()->text, std::to_string(int(std::lround(*tracker().distance()))) + " m");

  // Put off the way, the player gets a new way from where they stand, and the arrow turns smoothly to it.
  const float before = arrow().yaw();
  const Vec3 leg = (tracker().path().nextCorner() - at).normalized();
  g.mover->setPosition(at + Vec3{-leg.z, 0, leg.x} * 6);
  engine->tick();
  EXPECT_LT(tracker().path().offPath(g.mover->position()), game::hud::MissionTracker::kOffPathMetres);
  EXPECT_NEAR(distance(tracker().path().corners().front(), g.mover->position()), 0, 1.0f);
  const float wanted = yawTo(g.mover->position(), tracker().path().nextCorner());
  if (std::fabs(deltaAngle(before, wanted)) > 10) {
    EXPECT_GT(std::fabs(deltaAngle(arrow().yaw(), wanted)), 1) << "turns, does not jump";
  }
  engine->runFor(1);
  EXPECT_LT(std::fabs(deltaAngle(arrow().yaw(), yawTo(g.mover->position(), tracker().path().nextCorner()))), 3);
}

TEST_F(GuidanceOnCampus, EdgeMarkerShowsForAGoalBehindAndTheBeaconStandsOnIt) {
  load(18);
  // Turned away from the store room, with the camera behind: the goal lies behind the view.
  eng::Object* player = tracker().goal().mover;
  ASSERT_TRUE(player && tracker().goal().goal);
  player->setRotation(Quat::euler(0, yawTo(player->position(), tracker().goal().goal->position()) + 180, 0));
  engine->findObjectOfType<VEOrbitCamera>()->snapBehind();
  engine->runFrames(10);
  auto* hud = engine->findObjectOfType<game::hud::MissionHud>();
  ASSERT_TRUE(hud);
  EXPECT_FALSE(hud->edge().onScreen);
  EXPECT_NE(hud->edge().side, ScreenSide::None);
  EXPECT_TRUE(active("EdgeMarker"));
  eng::Object* beacon = engine->findObjectByPath("GoalBeacon");
  ASSERT_TRUE(beacon);
  const Vec3 goal = tracker().goal().goal->position();
  EXPECT_NEAR(beacon->position().x, goal.x, 0.01f);
  EXPECT_NEAR(beacon->position().z, goal.z, 0.01f);
  EXPECT_TRUE(active("GoalBeacon/Light"));

  // Ripples run out from the ring and fade as they widen, so the foot of the beacon moves.
  eng::Object* ripple = engine->findObjectByPath("GoalBeacon/Light/Ripple_0");
  ASSERT_TRUE(ripple);
  auto* wave = ripple->getComponent<eng::MeshRenderer>();
  float narrowest = 1e9f, widest = 0, alphaNarrow = 0, alphaWide = 0;
  for (int i = 0; i < 16; ++i) {
    engine->runFor(game::hud::GoalBeacon::kRippleSeconds / 16);
    if (wave->size.x < narrowest) narrowest = wave->size.x, alphaNarrow = wave->color.a;
    if (wave->size.x > widest) widest = wave->size.x, alphaWide = wave->color.a;
  }
  EXPECT_GT(widest - narrowest, 2.0f) << "it runs out across the pad";
  EXPECT_LT(alphaWide, alphaNarrow * 0.5f) << "and is all but gone at its widest";

  // Facing the goal, the marker goes.
  eng::Camera* cam = game::hud::shownCamera(*engine);
  ASSERT_TRUE(cam);
  cam->object().lookAt(goal + Vec3{0, 1.2f, 0});
  engine->tick();
  cam->object().lookAt(goal + Vec3{0, 1.2f, 0});
  hud->lateUpdate();
  EXPECT_TRUE(hud->edge().onScreen);
}

// The arrow and the edge marker never contradict each other: turned round on several levels,
// whenever both show, the arrow's direction on the screen and the marker's are within 30
// degrees; and when the way's next corner is behind the view, the arrow is gone and the marker
// alone points.
TEST_F(GuidanceOnCampus, ArrowAndEdgeMarkerAgreeOnTheScreenAndTheArrowLeavesACornerBehindToTheMarker) {
  int both = 0, markerAlone = 0;
  float worst = 0;
  for (int level : {0, 3, 10, 17}) {
    SCOPED_TRACE("level " + std::to_string(level + 1));
    load(level);
    auto* hud = engine->findObjectOfType<game::hud::MissionHud>();
    ASSERT_TRUE(hud);
    engine->input().setAxis("Joystick Move X", InputSource::Script, 0.5f);  // the view turned round twice
    bool arrowBefore = active("GuideArrow/Shape"), behindBefore = false;
    for (int i = 0; i < 60 * 8; ++i) {
      // A few steps along the way now and then, so the corners vary.
      engine->input().setAxis("Vertical", InputSource::Script, i % 120 < 30 ? 1.0f : 0.0f);
      engine->tick();
      eng::Camera* cam = game::hud::shownCamera(*engine);
      ASSERT_TRUE(cam);
      const bool arrowShown = active("GuideArrow/Shape"), markerShown = active("EdgeMarker");
      // The arrow may have decided on the view or the corner of the frame before.
      const bool turning = arrowShown != arrowBefore;
      arrowBefore = arrowShown;
      const bool behind = !tracker().path().empty() && game::hud::cornerBehindView(*cam, tracker().path().nextCorner());
      if (!arrowShown && !turning && tracker().playing() && !tracker().path().empty()) {
        EXPECT_TRUE(behind || behindBefore);
        EXPECT_TRUE(markerShown) << "with the arrow gone, the marker points";
        markerAlone += markerShown;
      }
      behindBefore = behind;
      if (!arrowShown || !markerShown) continue;
      // The arrow's own line on the screen, from a little behind its middle to a little ahead.
      const Vec3 at = arrow().object().position(), along = arrow().object().forward() * 0.3f;
      const float aspect = 16.f / 9.f;
      auto onScreen = [&](Vec3 p) {
        return game::hud::edgeMarkerFor(cam->object().position(), cam->object().rotation(), cam->fieldOfView, aspect, p, 0);
      };
      const EdgeMarker tail = onScreen(at - along), tip = onScreen(at + along);
      if (!tail.onScreen || !tip.onScreen) continue;
      const float arrowAngle =
          std::atan2(tip.position.y - tail.position.y, (tip.position.x - tail.position.x) * aspect) * kRadToDeg;
      const float gap = std::fabs(deltaAngle(arrowAngle, hud->edge().angle));
      worst = std::max(worst, gap);
      ++both;
    }
    engine->input().setAxis("Joystick Move X", InputSource::Script, 0);
    engine->input().setAxis("Vertical", InputSource::Script, 0);
  }
  EXPECT_GT(both, 100) << "the arrow and the marker shown together often enough to tell";
  EXPECT_GT(markerAlone, 100) << "and the marker alone for corners behind";
  EXPECT_LE(worst, 30);
}

TEST_F(GuidanceOnCampus, PathMarkersFadeOutAsThePlayerPassesThemAndTheRestStay) {
  load(0);
  engine->runFrames(2);
  eng::Object* trail = VELevelParameters::instance->_playerFootpoints.get();
  ASSERT_TRUE(trail && trail->children().size() >= 3);
  auto* fade = engine->findObjectOfType<game::hud::TrailFade>();
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->passedCount(), 0u) << "the whole trail shows at the start";
  // Each chevron points on along the way: towards the next one, but where the path turns between them.
  size_t along = 0;
  const auto& markers = trail->children();
  for (size_t i = 0; i + 1 < markers.size(); ++i) {
    Vec3 ahead = markers[i + 1]->position() - markers[i]->position();
    ahead.y = 0;
    if (dot(markers[i]->forward(), ahead.normalized()) > 0.7f) ++along;
  }
  EXPECT_GE(along * 5, (markers.size() - 1) * 4) << along << " of " << markers.size() - 1;
  // Standing on the second marker passes the first two, not the ones ahead.
  eng::Object* second = trail->children()[1];
  tracker().goal().mover->setPosition({second->position().x, 0.1f, second->position().z});
  engine->runFrames(2);
  EXPECT_EQ(fade->passedCount(), 2u);
  engine->runFor(game::hud::TrailFade::kFadeSeconds + 0.2);
  auto shown = [](eng::Object* m) {
    const auto parts = m->getComponentsInChildren<eng::MeshRenderer>(true);
    EXPECT_FALSE(parts.empty());
    return std::any_of(parts.begin(), parts.end(), [](eng::MeshRenderer* r) { return r->enabled(); });
  };
  EXPECT_FALSE(shown(trail->children()[0]));
  EXPECT_FALSE(shown(trail->children()[1]));
  EXPECT_TRUE(shown(trail->children()[2])) << "the way still to go keeps its markers";
  EXPECT_TRUE(trail->children()[0]->activeSelf()) << "the markers themselves stay where the campus put them";
}

// Arrow, beacon and path markers, all drawn or all put away.
struct GuidanceShown {
  bool arrow, beacon;
  size_t markers;
};

TEST_F(GuidanceOnCampus, GuidanceStepsAsideWhileACutSceneOrTheOpeningLookHasTheScreen) {
  auto shown = [&](eng::Object& trail) {
    size_t markers = 0;
    for (eng::Object* m : trail.children()) markers += m->activeInHierarchy();
    return GuidanceShown{active("GuideArrow/Shape"), active("GoalBeacon/Light"), markers};
  };

  // The corridor ends on a punch, with path markers still ahead of the player at the goal.
  load(8);
  engine->runFrames(5);
  eng::Object* trail = VELevelParameters::instance->_playerFootpoints.get();
  ASSERT_TRUE(trail && trail->children().size() > 3);
  const size_t all = trail->children().size();
  GuidanceShown g = shown(*trail);
  EXPECT_TRUE(g.arrow && g.beacon);
  EXPECT_EQ(g.markers, all);
  tracker().goal().mover->setPosition(VELevelParameters::instance->object().findChild("Destination")->position());
  engine->runFor(1);
  ASSERT_TRUE(VELevelParameters::instance->_cutScene->activeInHierarchy());
  g = shown(*trail);
  EXPECT_FALSE(g.arrow);
  EXPECT_FALSE(g.beacon);
  EXPECT_EQ(g.markers, 0u) << "no marker stands in the shots";

  // The last level opens on the guard: nothing points the way until control is given, then all of it does.
  load(19);
  engine->runFrames(5);
  ASSERT_TRUE(game::hud::runningChaseOpening(*engine));
  trail = VELevelParameters::instance->_playerFootpoints.get();
  ASSERT_TRUE(trail && !trail->children().empty());
  g = shown(*trail);
  EXPECT_FALSE(g.arrow || g.beacon || g.markers) << g.arrow << g.beacon << g.markers;
  engine->runFor(game::hud::ChaseOpening::kLookSeconds + 0.1);
  ASSERT_FALSE(game::hud::runningChaseOpening(*engine));
  g = shown(*trail);
  EXPECT_TRUE(g.arrow && g.beacon);
  EXPECT_EQ(g.markers, trail->children().size());
}

}  // namespace
