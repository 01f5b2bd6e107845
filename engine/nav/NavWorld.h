#pragma once
// Internal to engine/nav: the Detour mesh, queries and crowd behind NavSystem.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/Navigation.h"

namespace eng {

/// dtCrowd capacity: the biggest scenes run about a thousand walkers.
inline constexpr int kMaxCrowdAgents = 1024;
/// Nodes of the planner's own query. The crowd's path queue has a few thousand and serves a few
/// requests per update, so long paths for many agents arrive seconds late; this one plans a whole
/// 200 m route at once.
inline constexpr int kPlannerNodes = 32768;
/// Longest corridor, polygons (the crowd's corridors hold 256).
inline constexpr int kMaxPathPolys = 256;

struct NavSystem::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  ~Impl();

  Engine& engine;
  NavBuildSettings settings;
  NavMeshPtr mesh;
  uint64_t meshGeneration = 0;  // grows each time `mesh` is replaced
  std::vector<std::pair<uint64_t, NavMeshPtr>> cache;  // most recent last
  int builds = 0;
  dtNavMeshQuery* planner = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  std::vector<NavMeshAgent*> agents;
  bool warnedNoMesh = false;
  std::vector<dtPolyRef> pathScratch = std::vector<dtPolyRef>(kMaxPathPolys);

  void rebuild();
  void attach(NavMeshAgent& a);
  void detach(NavMeshAgent& a);
  /// Puts `a` into the crowd at its object's position; false without a mesh.
  bool enterCrowd(NavMeshAgent& a);
  void leaveCrowd(NavMeshAgent& a);
  /// Hands the agent's fields to the crowd (adds it with `force`), its speed capped at `speedCap`.
  void applyParams(NavMeshAgent& a, bool force, float speedCap);
  bool plan(NavMeshAgent& a, Vec3 target);
  void step(float dt);
  void warnNoMesh(const NavMeshAgent& a);
  bool nearest(Vec3 p, Vec3 half, dtPolyRef& ref, Vec3& onMesh) const;
};

}  // namespace eng
