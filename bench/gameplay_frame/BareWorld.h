#pragma once
// The benchmark scene on the bare libraries: what a hand-written game on Bullet and Detour would
// run per frame (one simulation step, the crowd update, bodies moved to the agents, the player
// moved by one capsule sweep, trigger contacts read from the manifolds), with the same bodies,
// collision filters, mesh, queries, retargeting, braking, stopping and far-agent scheduling as
// the engine: only the engine's objects, components and systems are missing.
#include <memory>
#include <vector>

#include "BenchScene.h"
#include "engine/nav/CrowdSettings.h"
#include "engine/nav/NavMeshBuilder.h"

namespace bench {

/// The navigation geometry of the scene, exactly as the engine gathers it.
eng::NavGeometry navGeometry(const SceneSpec& s);

class BareWorld {
 public:
  BareWorld(const SceneSpec& spec, int agents, eng::NavMeshPtr mesh);
  ~BareWorld();
  void frame(float dt);
  /// Agents that got into the crowd.
  int agents() const;
  /// The same far-agent and thread settings the engine's crowd runs with.
  void setDetail(const eng::CrowdLevelOfDetail& detail);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
