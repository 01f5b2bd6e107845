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
#include "engine/nav/CrowdStep.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/Navigation.h"

namespace eng {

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
  int capacity = 0;
  CrowdStepper stepper;
  const CrowdLevelOfDetail* detail = nullptr;  // the system's setting
  dtQueryFilter filter;
  std::vector<NavMeshAgent*> agents;
  bool warnedNoMesh = false;
  std::vector<dtPolyRef> pathScratch = std::vector<dtPolyRef>(kMaxPathPolys);

  void rebuild();
  /// A new crowd of `capacity` on the current mesh, every registered agent put back in it.
  void makeCrowd(int capacity);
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
