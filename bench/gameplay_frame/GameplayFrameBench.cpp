// Microseconds per gameplay frame of the reference scene (bench/scene-500-boxes.json) with N
// walkers, on the engine and, in the same run, on the bare libraries doing the same work: the
// counter "overhead" is engine time / bare time - 1. Both worlds start from the same scene, are
// warmed to the same simulated time and are then timed in alternating blocks of frames, so both
// are measured over the same stretch of the simulation and the same moments of the machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BareWorld.h"
#include "BenchScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"

namespace {

using bench::SceneSpec;

eng::Vec3 vec(const bench::V3& v) { return {v[0], v[1], v[2]}; }

const SceneSpec& scene() {
  static const SceneSpec s = bench::loadScene(std::string(SM_SOURCE_DIR) + "/bench/scene-500-boxes.json");
  return s;
}

// Walks the player round its circle and keeps the follow camera behind it.
struct PlayerWalk : eng::Component {
  eng::CharacterController* cc = nullptr;
  eng::Object* camera = nullptr;
  void start() override { cc = object().getComponent<eng::CharacterController>(); }
  void fixedUpdate() override {
    const SceneSpec& s = scene();
    eng::Vec3 p = object().position();
    float ax, az;
    bench::circleAim(s, p.x, p.z, ax, az);
    const bench::CameraPose pose = bench::followCamera(p.x, p.y + cc->center.y, p.z, ax, az);
    camera->setPosition(vec(pose.eye));
    camera->setRotation(eng::Quat::lookRotation(vec(pose.forward).normalized()));
    cc->simpleMove(eng::Vec3{ax - p.x, 0, az - p.z}.normalized() * s.playerSpeed);
  }
};

struct Walker : eng::Component {
  const bench::AgentSpec* spec = nullptr;
  eng::Object* player = nullptr;
  eng::NavMeshAgent* agent = nullptr;
  bool toB = true;
  void start() override { agent = object().getComponent<eng::NavMeshAgent>(); }
  void fixedUpdate() override {
    if (spec->chase) {
      agent->setDestination(player->position());
      return;
    }
    auto at = [](const bench::V3& v) { return eng::Vec3{v[0], v[1], v[2]}; };
    eng::Vec3 goal = at(toB ? spec->patrolB : spec->patrolA);
    eng::Vec3 p = object().position();
    if (std::hypot(p.x - goal.x, p.z - goal.z) < scene().patrolArrive) toB = !toB;
    agent->setDestination(at(toB ? spec->patrolB : spec->patrolA));
  }
};

struct EngineWorld {
  EngineWorld(const SceneSpec& s, int n) {
    engine.log().setEcho(false);
    engine.time().fixedDeltaTime = 1.0f / float(s.physicsFps);
    nav = &engine.addSystem(std::make_unique<eng::NavSystem>(engine));
    auto& physics = engine.addSystem(std::make_unique<eng::PhysicsSystem>(engine));
    physics.gravity = {0, -s.gravity, 0};
    engine.buildObjects([&](eng::Engine& e) {
      auto solid = [&](const char* name, const bench::Box& b, bool trigger) {
        eng::Object& o = e.createObject(name);
        o.setPosition(vec(b.center));
        auto& c = o.addComponent<eng::BoxCollider>();
        c.size = vec(b.half) * 2;
        c.isTrigger = trigger;
      };
      solid("Floor", s.floor, false);
      for (auto& b : s.obstacles) solid("Box", b, false);
      for (auto& t : s.triggers) solid("Trigger", t, true);

      eng::Object& camera = e.createObject("Camera");
      camera.setTag("MainCamera");
      camera.addComponent<eng::Camera>();

      eng::Object& player = e.createObject("Player");
      float feet = s.playerCylinder * 0.5f + s.playerRadius;
      player.setPosition(vec(s.playerStart) - eng::Vec3{0, feet, 0});
      auto& cc = player.addComponent<eng::CharacterController>();
      cc.radius = s.playerRadius;
      cc.height = feet * 2;
      cc.center = {0, feet, 0};
      player.addComponent<PlayerWalk>().camera = &camera;

      float agentFeet = s.agentCylinder * 0.5f + s.agentRadius;
      for (int i = 0; i < n && i < int(s.agents.size()); ++i) {
        const bench::AgentSpec& a = s.agents[size_t(i)];
        eng::Object& o = e.createObject("Walker");
        o.setPosition(vec(a.start) - eng::Vec3{0, agentFeet, 0});
        auto& cap = o.addComponent<eng::CapsuleCollider>();
        cap.radius = s.agentRadius;
        cap.height = agentFeet * 2;
        cap.center = {0, agentFeet, 0};
        o.addComponent<eng::Rigidbody>().isKinematic = true;
        auto& agent = o.addComponent<eng::NavMeshAgent>();
        agent.speed = s.agentSpeed;
        agent.radius = s.agentRadius;
        agent.height = agentFeet * 2;
        if (a.chase) agent.stoppingDistance = s.chaseStop;
        auto& w = o.addComponent<Walker>();
        w.spec = &a;
        w.player = &player;
      }
    });
    nav->rebuild();
  }
  eng::Engine engine;
  eng::NavSystem* nav = nullptr;
};

eng::NavMeshPtr bareMesh() {
  static eng::NavMeshPtr mesh = eng::buildNavMesh(bench::navGeometry(scene()), eng::NavBuildSettings{});
  return mesh;
}

template <class F>
double secondsFor(int frames, F&& frame) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

constexpr int kWarmFrames = 60;    // first runs, first plans, settled contacts
constexpr int kBlockFrames = 20;   // frames of one world between switches
constexpr int kBlocks = 30;        // block pairs: 600 frames, 10 simulated seconds after the warm-up

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) * 0.5;
}

void BM_GameplayFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  const SceneSpec spec = bench::withAgents(scene(), n);
  const float dt = 1.0f / float(spec.physicsFps);
  auto engineWorld = std::make_unique<EngineWorld>(spec, n);
  // CROWD_THREADS=1 measures both worlds on one thread (the machine's other load hits
  // threaded phases unevenly).
  if (const char* t = std::getenv("CROWD_THREADS")) engineWorld->nav->crowdDetail.threads = std::max(1, std::atoi(t));
  bench::BareWorld bare(spec, n, bareMesh());
  bare.setDetail(engineWorld->nav->crowdDetail);
  engineWorld->engine.runFrames(kWarmFrames);
  for (int i = 0; i < kWarmFrames; ++i) bare.frame(dt);
  if (engineWorld->nav->crowdSize() != n || bare.agents() != n) {
    state.SkipWithError(("asked for " + std::to_string(n) + " agents; the engine's crowd holds " +
                         std::to_string(engineWorld->nav->crowdSize()) + ", the bare one " +
                         std::to_string(bare.agents()))
                            .c_str());
    return;
  }

  std::vector<double> engineBlocks, bareBlocks;
  int far = 0;
  for (auto _ : state) {
    // Alternate which world goes first, so neither always runs on the other's warm caches.
    const bool engineFirst = engineBlocks.size() % 2 == 0;
    double e = 0, b = 0;
    if (!engineFirst) b = secondsFor(kBlockFrames, [&] { bare.frame(dt); });
    e = secondsFor(kBlockFrames, [&] { engineWorld->engine.tick(); });
    if (engineFirst) b = secondsFor(kBlockFrames, [&] { bare.frame(dt); });
    engineBlocks.push_back(e / kBlockFrames);
    bareBlocks.push_back(b / kBlockFrames);
    far += engineWorld->nav->lastFarAgents() + engineWorld->nav->lastWaitingAgents();
    state.SetIterationTime(e / kBlockFrames);
  }
  const double simulated = engineWorld->engine.time().fixedTime;
  const double frames = double(engineBlocks.size()) * kBlockFrames;
  if (std::fabs(simulated - (kWarmFrames + frames) * dt) > dt * 0.5)
    state.SkipWithError("the engine did not run one physics step per frame");
  // Medians of the blocks: a block in which the machine's other work took the processor away
  // says nothing about either world.
  const double engineFrame = median(engineBlocks), bareFrame = median(bareBlocks);
  state.counters["engine_us"] = engineFrame * 1e6;
  state.counters["bare_us"] = bareFrame * 1e6;
  state.counters["overhead"] = engineFrame / bareFrame - 1;
  state.counters["us_per_agent"] = engineFrame * 1e6 / n;
  state.counters["far_share"] = double(far) / double(engineBlocks.size()) / n;
}
BENCHMARK(BM_GameplayFrame)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(4000)
    ->Iterations(kBlocks)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The engine's frame alone, warmed the same way: what to profile (perf record) without the bare
// world's frames mixed in.
void BM_EngineFrameOnly(benchmark::State& state) {
  const int n = int(state.range(0));
  const SceneSpec spec = bench::withAgents(scene(), n);
  EngineWorld world(spec, n);
  if (const char* t = std::getenv("CROWD_THREADS")) world.nav->crowdDetail.threads = std::max(1, std::atoi(t));
  world.engine.runFrames(kWarmFrames);
  for (auto _ : state) world.engine.tick();
}
BENCHMARK(BM_EngineFrameOnly)->Arg(10)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// How long the 200 m x 200 m mesh takes to build from scratch (scene loads reuse it).
void BM_NavMeshBuild(benchmark::State& state) {
  eng::NavGeometry g = bench::navGeometry(scene());
  for (auto _ : state) benchmark::DoNotOptimize(eng::buildNavMesh(g, eng::NavBuildSettings{}));
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
