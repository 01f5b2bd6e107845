// The crowd's cost controls: far agents moved less often, room that grows with the scene, worker
// threads that must not change a single position, goals that creep by centimetres.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

using namespace eng;

namespace {

// A 160 m square field with a few pillars, so corridors have corners.
struct Field {
  explicit Field(float side = 160) {
    engine.log().setEcho(false);
    engine.time().fixedDeltaTime = 1.0f / 60;  // one step a frame
    nav = &engine.addSystem(std::make_unique<NavSystem>(engine));
    Object& floor = engine.createObject("Floor");
    // The box is 1 m thick and centred at -0.5, which puts its top, the walking surface, at y = 0.
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {side, 1, side};
    for (int i = -2; i <= 2; ++i) {
      Object& pillar = engine.createObject("Pillar");
      // The pillars stand at x = -18, -9, 0, 9 and 18, each a 2 m cube resting on the floor.
      pillar.setPosition({i * 9.0f, 1, 4});
      pillar.addComponent<BoxCollider>().size = {2, 2, 2};
    }
    // Must come after the floor and pillars exist, or the navigation data would lack them.
    nav->rebuild();
  }
  NavMeshAgent& agentAt(Vec3 p) {
    Object& o = engine.createObject("Walker");
    o.setPosition(p);
    return o.addComponent<NavMeshAgent>();
  }
  void cameraAt(Vec3 eye, Vec3 forward) {
    Object& o = engine.createObject("Camera");
    o.setTag("MainCamera");
    o.setPosition(eye);
    o.setRotation(Quat::lookRotation(forward));
    o.addComponent<Camera>();
  }
  Engine engine;
  // Not owned: the engine took the system over in addSystem.
  NavSystem* nav = nullptr;
};

TEST(Crowd, AFarAgentMovesEveryFewStepsYetArrivesAndTheSwitchTurnsThatOff) {
  for (bool cheap : {true, false}) {
    SCOPED_TRACE(cheap ? "cheap far update" : "switched off");
    Field f;
    f.nav->crowdDetail.enabled = cheap;
    f.cameraAt({0, 3, -5}, {0, -0.2f, 1});
    NavMeshAgent& nearAgent = f.agentAt({3, 0, 0});
    NavMeshAgent& farAgent = f.agentAt({-10, 0, -60});  // behind the camera, 55 m away
    f.engine.tick();
    ASSERT_TRUE(nearAgent.setDestination({3, 0, 12}));
    ASSERT_TRUE(farAgent.setDestination({-10, 0, -48}));
    // Gives both agents time to get under way before their moves are counted.
    f.engine.runFrames(10);
    int nearMoves = 0, farMoves = 0;
    for (int i = 0; i < 40; ++i) {
      const Vec3 n0 = nearAgent.object().position(), f0 = farAgent.object().position();
      f.engine.tick();
      // The comparison adds 0 or 1. Shifts of up to a tenth of a millimetre do not count as a
      // move.
      nearMoves += distance(n0, nearAgent.object().position()) > 1e-4f;
      farMoves += distance(f0, farAgent.object().position()) > 1e-4f;
    }
    EXPECT_EQ(nearMoves, 40);
    // With the cheap update the far agent moves in one step out of four: 40 / 4 = 10.
    EXPECT_EQ(farMoves, cheap ? 10 : 40);
    EXPECT_EQ(f.nav->lastNearAgents(), cheap ? 1 : 2);
    // In a given step the far agent is either moved or waiting. The sum is 1 whichever phase the
    // last step fell in.
    EXPECT_EQ(f.nav->lastFarAgents() + f.nav->lastWaitingAgents(), cheap ? 1 : 0);
    f.engine.runFrames(60 * 8);
    EXPECT_LT(distance(nearAgent.object().position(), {3, 0, 12}), 0.3f);
    // Both modes have the same time and tolerance for the 12 m walk, so moving less often must not
    // make the agent slower.
    EXPECT_LT(distance(farAgent.object().position(), {-10, 0, -48}), 0.3f);
  }
}

TEST(Crowd, RoomGrowsPastTheAgentsTheSceneStartedWith) {
  Field f;
  for (int i = 0; i < 3; ++i) f.agentAt({float(i) * 2, 0, -10});
  EXPECT_EQ(f.nav->crowdSize(), 3);
  EXPECT_EQ(f.nav->crowdCapacity(), 32);
  std::vector<NavMeshAgent*> later;
  for (int x = 0; x < 10; ++x)
    for (int z = 0; z < 10; ++z) later.push_back(&f.agentAt({-20 + x * 1.5f, 0, -30 + z * 1.5f}));
  f.engine.tick();
  EXPECT_EQ(f.nav->crowdSize(), 103);
  EXPECT_GE(f.nav->crowdCapacity(), 103);
  // Everyone walks from the new crowd, the first ones too.
  NavMeshAgent* last = later.back();
  // This agent was added beyond the first capacity of 32. It starts at (-6.5, 0, -16.5) and has
  // about 27 m to walk.
  ASSERT_TRUE(last->setDestination({20, 0, -20}));
  f.engine.runFrames(60 * 20);
  EXPECT_LT(distance(last->object().position(), {20, 0, -20}), 0.5f);
}

TEST(Crowd, WorkerThreadsMoveEveryAgentExactlyAsOneThreadDoes) {
  auto run = [](int threads) {
    Field f(80);
    f.nav->crowdDetail.threads = threads;
    // The lowest threshold, so the outcome does not depend on how many agents threading normally
    // waits for.
    f.nav->crowdDetail.threadedFrom = 1;
    std::vector<NavMeshAgent*> agents;
    // 24 columns of 25 make 600 agents, and agent i stands in column i / 25, row i % 25. The start
    // check below relies on this order.
    for (int x = 0; x < 24; ++x)
      for (int z = 0; z < 25; ++z) agents.push_back(&f.agentAt({-30 + x * 2.5f, 0, -30 + z * 2.5f}));
    f.engine.tick();
    // Crossing goals, so they meet, avoid and push each other.
    for (size_t i = 0; i < agents.size(); ++i) {
      const Vec3 p = agents[i]->object().position();
      // A quarter turn about the centre, shrunk to 0.8: the agent at (-30, -30) heads for (24,
      // -24). The goals stay well inside the 80 m field.
      agents[i]->setDestination({-p.z * 0.8f, 0, p.x * 0.8f});
    }
    f.engine.runFrames(150);
    std::vector<Vec3> at;
    for (auto* a : agents) at.push_back(a->object().position());
    return at;
  };
  const std::vector<Vec3> one = run(1), four = run(4);
  ASSERT_EQ(one.size(), four.size());
  int moved = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    // Compared without a tolerance on purpose: a sum taken in a different order on another thread
    // could change the last bits and has to show up here.
    EXPECT_EQ(one[i], four[i]) << "agent " << i;
    // Rebuilds the start position from the index: agent 26 has column 1 and row 1, so it began at
    // (-27.5, -27.5).
    moved += one[i] != Vec3{-30 + float(i / 25) * 2.5f, 0, -30 + float(i % 25) * 2.5f};
  }
  // Two runs in which nobody walked would also agree, so more than 500 of the 600 must have left
  // their start.
  EXPECT_GT(moved, 500);
}

TEST(Crowd, AGoalThatCreepsByAFewCentimetresKeepsItsLookup) {
  Field f;
  NavMeshAgent& agent = f.agentAt({0, 0, -20});
  f.engine.tick();
  ASSERT_TRUE(agent.setDestination({10, 0, -20}));
  f.engine.runFrames(5);
  // Saved as the agent reports it, since the point found need not equal the one asked for.
  const Vec3 first = agent.destination();
  agent.setDestination({10, 0, -19.98f});
  f.engine.tick();
  EXPECT_EQ(agent.destination(), first) << "2 cm: the last lookup stands";
  // This is 10 cm from the goal last looked up at z = -20, though just 8 cm from the request
  // before it.
  agent.setDestination({10, 0, -19.9f});
  f.engine.tick();
  EXPECT_NEAR(agent.destination().z, -19.9f, 0.01f) << "10 cm: looked up again";
}

}  // namespace
