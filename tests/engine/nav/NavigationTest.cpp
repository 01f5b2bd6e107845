#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

using namespace eng;

namespace {

// A 30 m square yard with a wall across its middle (z = 0, x from -8 to 8): from z = -6 to
// z = +6 the only ways are round the wall's ends.
void buildYard(Engine& e) {
  // The box is 1 m high and centred at y = -0.5, so its top face lies at y = 0, the height the
  // tests expect walkers to stand at. It reaches from -15 to 15 in x and z.
  Object& floor = e.createObject("Floor");
  floor.setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().size = {30, 1, 30};
  Object& wall = e.createObject("Wall");
  // Centred at y = 1 with a height of 2, the wall rests on the floor. Its footprint is x from -8
  // to 8 and z from -0.5 to 0.5, the numbers the crossing checks rely on.
  wall.setPosition({0, 1, 0});
  wall.addComponent<BoxCollider>().size = {16, 2, 1};
}

class NavigationTest : public ::testing::Test {
 protected:
  NavigationTest() {
    engine.log().setEcho(false);
    // Added before the scene loads, so that the load and the tick after it leave a mesh behind
    // without a call to rebuild().
    nav = &engine.addSystem(std::make_unique<NavSystem>(engine));
    engine.registerScene("Yard", buildYard);
    engine.loadSceneByName("Yard");
    engine.tick();
  }
  NavMeshAgent& agentAt(Vec3 p) {
    Object& o = engine.createObject("Walker");
    o.setPosition(p);
    return o.addComponent<NavMeshAgent>();
  }
  Engine engine;
  NavSystem* nav = nullptr;
};

TEST_F(NavigationTest, SceneLoadBuildsTheMeshOnceForTheSameGeometry) {
  ASSERT_TRUE(nav->hasMesh());
  EXPECT_EQ(nav->buildCount(), 1);
  engine.loadSceneByName("Yard");
  engine.tick();
  // Neither the second load nor this explicit call may raise the build count, since the colliders
  // are the same.
  nav->rebuild();
  EXPECT_TRUE(nav->hasMesh());
  EXPECT_EQ(nav->buildCount(), 1);
  Vec3 onMesh;
  EXPECT_TRUE(nav->closestPoint({3, 0.5f, -5}, onMesh));
  EXPECT_NEAR(onMesh.y, 0, 0.3f);
  // The point sits 0.5 m from the wall's nearest face, further than the 0.2 passed here.
  EXPECT_FALSE(nav->closestPoint({3, 1, 0}, onMesh, 0.2f)) << "inside the wall is not walkable";
}

TEST_F(NavigationTest, FindPathGoesRoundTheWall) {
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav->findPath({0, 0, -6}, {0, 0, 6}, corners));
  // A straight line would have two corners; a detour needs at least one bend between start and
  // goal.
  ASSERT_GE(corners.size(), 3u);
  EXPECT_NEAR(corners.front().z, -6, 0.3f);
  EXPECT_NEAR(corners.back().z, 6, 0.3f);
  bool round = std::any_of(corners.begin(), corners.end(), [](Vec3 c) { return std::fabs(c.x) > 8; });
  EXPECT_TRUE(round);
  // No leg crosses the wall's line within its span.
  for (size_t i = 1; i < corners.size(); ++i) {
    Vec3 a = corners[i - 1], b = corners[i];
    // A leg with both ends on one side cannot cross z = 0. Skipping it also keeps the division
    // below away from a zero difference in z.
    if ((a.z < 0) == (b.z < 0)) continue;
    // Interpolates x where the leg meets z = 0. From (4, -6) to (10, 2) in x and z that is 4 + 6 *
    // 6 / 8 = 8.5, just past the wall's end.
    float x = a.x + (b.x - a.x) * (0 - a.z) / (b.z - a.z);
    EXPECT_GT(std::fabs(x), 8.0f) << "leg " << i << " goes through the wall";
  }
}

TEST_F(NavigationTest, AgentWalksRoundTheWallAndStopsAtTheDestination) {
  NavMeshAgent& agent = agentAt({0, 0, -6});
  engine.tick();
  ASSERT_TRUE(agent.setDestination({0, 0, 6}));
  EXPECT_TRUE(agent.hasPath());
  // The straight line is 12 m and the way round is longer, so 11.9 is a lower bound with a little
  // slack.
  EXPECT_GE(agent.remainingDistance(), 11.9f);
  float widest = 0, fastest = 0;
  Vec3 lastVelocity;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    agent.setDestination({0, 0, 6});  // as walkers do every step: must not restart the walk
    engine.tick();
    Vec3 p = agent.object().position();
    widest = std::max(widest, std::fabs(p.x));
    fastest = std::max(fastest, agent.velocity().length());
    // Checked after each frame against the wall's footprint, because the final position alone
    // would not show a shortcut through it.
    ASSERT_FALSE(std::fabs(p.z) < 0.5f && std::fabs(p.x) < 8) << "walked through the wall at frame " << frame;
    lastVelocity = agent.velocity();
  }
  Vec3 p = agent.object().position();
  EXPECT_NEAR(p.x, 0, 0.3f);
  EXPECT_NEAR(p.y, 0, 0.1f) << "stands on the floor";
  EXPECT_NEAR(p.z, 6, 0.3f);
  EXPECT_GT(widest, 8.0f);
  EXPECT_GT(fastest, 0.8f * agent.speed);
  // The value is from the last frame, so it shows the agent at rest after arrival.
  EXPECT_LT(lastVelocity.length(), 0.05f);
  EXPECT_LT(agent.remainingDistance(), 0.3f);
  // It faces the way it walked last: roughly +Z, towards the goal from the wall's end.
  EXPECT_GT(agent.object().forward().z, 0.0f);
}

TEST_F(NavigationTest, ChangedGoalsAndPlacementsAreFollowed) {
  NavMeshAgent& agent = agentAt({-5, 0, -10});
  engine.tick();
  agent.speed = 6;
  ASSERT_TRUE(agent.setDestination({5, 0, -10}));
  engine.runFrames(30);
  // The goal creeps along, as a chased player does.
  for (int i = 0; i < 120; ++i) {
    // The last step has i = 119, which puts the goal at z = -10 + 119 * 0.02 = -7.62, the spot
    // expected below.
    agent.setDestination({5, 0, -10 + i * 0.02f});
    engine.tick();
  }
  engine.runFrames(120);
  EXPECT_LT(distance(agent.object().position(), {5, 0, -7.62f}), 0.3f);

  agent.object().setPosition({-10, 0, 10});  // placed by game code: the agent starts from there
  agent.setDestination({-10, 0, 5});
  engine.runFrames(180);
  EXPECT_LT(distance(agent.object().position(), {-10, 0, 5}), 0.3f);

  agent.warp({10, 0, 10});
  EXPECT_EQ(agent.object().position(), (Vec3{10, 0, 10}));
  // The floor ends at z = 15, so no walkable point is near z = 60.
  EXPECT_FALSE(agent.setDestination({0, 0, 60})) << "off the mesh";
}

TEST_F(NavigationTest, StoppedAgentHoldsUntilReleased) {
  NavMeshAgent& agent = agentAt({-5, 0, -10});
  engine.tick();
  agent.setDestination({5, 0, -10});
  // The stop comes after the destination is set, and release gives no new one: the agent has to
  // keep its goal while held.
  agent.isStopped = true;
  engine.runFrames(60);
  EXPECT_LT(distance(agent.object().position(), {-5, 0, -10}), 0.5f);
  agent.isStopped = false;
  engine.runFrames(300);
  EXPECT_LT(distance(agent.object().position(), {5, 0, -10}), 0.3f);
}

TEST(NavigationWithoutMesh, AgentStaysPutAndOneWarningIsLogged) {
  Engine engine;
  engine.log().setEcho(false);
  int warnings = 0;
  engine.trace().setListener([&](const std::string& line) {
    if (line.find("no navigation mesh") != std::string::npos) ++warnings;
  });
  engine.addSystem(std::make_unique<NavSystem>(engine));
  Object& a = engine.createObject("A");
  a.setPosition({1, 0, 1});
  auto& agent = a.addComponent<NavMeshAgent>();
  // With a second agent, a warning logged per agent would give a count of 2, and one logged per
  // frame far more.
  engine.createObject("B").addComponent<NavMeshAgent>();
  engine.tick();
  EXPECT_FALSE(agent.setDestination({5, 0, 5}));
  engine.runFrames(30);
  EXPECT_EQ(a.position(), (Vec3{1, 0, 1}));
  EXPECT_EQ(agent.velocity(), Vec3{});
  EXPECT_EQ(warnings, 1);
}

// 100 km needs about 27 million tiles; 40 000 km used to overflow the tile count's int and abort.
// The limit is on the tiles of the whole grid: a square of 65 x 65 tiles (4225, each side far
// under 4096) is refused, and a long strip of 70 x 1 (a side over 64) is built.
TEST(NavigationTooLarge, FloorsOfMoreTilesThanTheLimitAreRefusedCountingTheWholeGrid) {
  const float tile = 64 * 0.3f;  // metres: a tile of the default 64 cells of 0.3 m
  const struct {
    const char* what;
    float x, z;
    bool built;
  } cases[] = {{"100 km square", 1e5f, 1e5f, false},
               {"40 000 km square", 4e7f, 4e7f, false},
               {"65 x 65 tiles", 64.6f * tile, 64.6f * tile, false},
               {"70 x 1 tiles", 69.6f * tile, 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    engine.log().setEcho(false);
    std::vector<std::string> errors;
    engine.trace().setListener([&](const std::string& line) {
      if (line.find("\"error\"") != std::string::npos) errors.push_back(line);
    });
    NavSystem& nav = engine.addSystem(std::make_unique<NavSystem>(engine));
    Object& floor = engine.createObject("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {c.x, 1, c.z};
    nav.rebuild();
    EXPECT_EQ(nav.hasMesh(), c.built);
    if (c.built) {
      EXPECT_TRUE(errors.empty()) << errors.front();
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("navigation mesh refused"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("more than 4096"), std::string::npos) << errors[0];
  }
}

}  // namespace
