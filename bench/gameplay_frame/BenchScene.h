#pragma once
// The reference gameplay scene (bench/scene-500-boxes.json), read once, built either as engine
// objects or as a bare Bullet + Detour world, so the two cost the same work.
#include <array>
#include <string>
#include <vector>

namespace bench {

using V3 = std::array<float, 3>;

struct Box {
  V3 center, half;
};

struct AgentSpec {
  bool chase = false;
  V3 start, patrolA, patrolB;
};

struct SceneSpec {
  Box floor;
  std::vector<Box> obstacles, triggers;
  V3 playerStart;
  float playerRadius = 0.4f, playerCylinder = 1, playerSpeed = 5, circleRadius = 30, aimAhead = 0.25f;
  float agentRadius = 0.35f, agentCylinder = 1.1f, agentSpeed = 3, chaseStop = 1.5f, patrolArrive = 1;
  float gravity = 9.8f;
  int physicsFps = 60;
  std::vector<AgentSpec> agents;
};

/// Reads the scene file; throws std::runtime_error naming the file when it cannot.
SceneSpec loadScene(const std::string& path);

/// The scene with exactly `n` agents: the file's first n, and beyond its list more placed by the
/// same rule (random spots off the boxes, half of them chasers) from a fixed seed.
SceneSpec withAgents(const SceneSpec& s, int n);

/// The follow camera of the player at `x, z` walking towards `aimX, aimZ`: eye behind and above
/// the player, looking along the walk.
struct CameraPose {
  V3 eye, forward;
};
CameraPose followCamera(float x, float y, float z, float aimX, float aimZ);

/// Where the player aims on its circle from `x, z`: a point `aimAhead` radians further round.
void circleAim(const SceneSpec& s, float x, float z, float& aimX, float& aimZ);

}  // namespace bench
