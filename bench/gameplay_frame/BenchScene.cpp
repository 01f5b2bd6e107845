/*
 * Produces the scene description the benchmark worlds are built from, and the aiming and camera
 * rules for the walking player. A scene is loaded from JSON, then its agent list is cut or
 * extended to the count asked. Extra agents come from a generator with a fixed seed, so the same
 * scene and count give the same agents on each run.
 */
#include "BenchScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace bench {

namespace {
V3 v3(const nlohmann::json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }
Box box(const nlohmann::json& j) { return {v3(j.at("center")), v3(j.at("half_extents"))}; }
}  // namespace

// Keys read: floor, obstacles[], triggers[] (center, half_extents); player (start,
// capsule_radius, capsule_cylinder_length, speed, circle_radius, aim_ahead_rad); agent (the
// shared capsule, speed, chase_stop_m, patrol_arrive_m); agents[] (chase_player, start,
// patrol_a, patrol_b); gravity; physics_fps.
SceneSpec loadScene(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  nlohmann::json j = nlohmann::json::parse(in);
  SceneSpec s;
  // Values are read with at, so a missing key throws instead of leaving a SceneSpec default in
  // place.
  s.floor = box(j.at("floor"));
  for (auto& o : j.at("obstacles")) s.obstacles.push_back(box(o));
  for (auto& t : j.at("triggers")) s.triggers.push_back(box(t));
  auto& p = j.at("player");
  s.playerStart = v3(p.at("start"));
  s.playerRadius = p.at("capsule_radius");
  s.playerCylinder = p.at("capsule_cylinder_length");
  s.playerSpeed = p.at("speed");
  s.circleRadius = p.at("circle_radius");
  s.aimAhead = p.at("aim_ahead_rad");
  auto& a = j.at("agent");
  s.agentRadius = a.at("capsule_radius");
  s.agentCylinder = a.at("capsule_cylinder_length");
  s.agentSpeed = a.at("speed");
  s.chaseStop = a.at("chase_stop_m");
  s.patrolArrive = a.at("patrol_arrive_m");
  s.gravity = j.at("gravity");
  s.physicsFps = j.at("physics_fps");
  for (auto& g : j.at("agents"))
    s.agents.push_back({g.at("chase_player").get<bool>(), v3(g.at("start")), v3(g.at("patrol_a")), v3(g.at("patrol_b"))});
  return s;
}

namespace {
// A small generator of our own: the same numbers on every compiler and library.
struct Lcg {
  uint64_t state;
  float unit() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The top 24 bits fit a float exactly, so the result runs from 0 to just under 1.
    return float(state >> 40) / float(1ull << 24);
  }
};

// Compares footprints only, each box widened by margin; heights are ignored.
bool clearOfBoxes(const SceneSpec& s, float x, float z, float margin) {
  for (const Box& b : s.obstacles)
    if (std::fabs(x - b.center[0]) < b.half[0] + margin && std::fabs(z - b.center[2]) < b.half[2] + margin) return false;
  return true;
}
}  // namespace

SceneSpec withAgents(const SceneSpec& s, int n) {
  SceneSpec out = s;
  out.agents.resize(std::min(out.agents.size(), size_t(std::max(n, 0))));
  Lcg rng{0x5eed0001u};
  // Keeps spots 5 m inside the shorter side: a half extent of 100 gives -95 to 95.
  const float reach = std::min(s.floor.half[0], s.floor.half[2]) - 5;
  auto spot = [&](float y) {
    // Draws until a spot is clear, so the boxes must leave room.
    for (;;) {
      const float x = (rng.unit() * 2 - 1) * reach, z = (rng.unit() * 2 - 1) * reach;
      if (clearOfBoxes(s, x, z, s.agentRadius + 0.3f)) return V3{x, y, z};
    }
  };
  const float centre = s.agentCylinder * 0.5f + s.agentRadius, ground = s.floor.center[1] + s.floor.half[1];
  while (int(out.agents.size()) < n) {
    AgentSpec a;
    // Even places chase, continuing the file's numbering: after 10 listed agents the next one,
    // index 10, is a chaser.
    a.chase = out.agents.size() % 2 == 0;
    a.patrolA = spot(ground + 0.4f);
    a.start = {a.patrolA[0], ground + centre + 0.05f, a.patrolA[2]};
    a.patrolB = spot(ground + 0.4f);
    out.agents.push_back(a);
  }
  return out;
}

CameraPose followCamera(float x, float y, float z, float aimX, float aimZ) {
  float dx = aimX - x, dz = aimZ - z;
  const float len = std::sqrt(dx * dx + dz * dz);
  if (len > 1e-4f) {
    dx /= len;
    dz /= len;
  } else {
    // A player standing on its aim point has no direction, so the camera looks along +z.
    dx = 0;
    dz = 1;
  }
  return {{x - dx * 6, y + 4, z - dz * 6}, {dx, -0.4f, dz}};
}

void circleAim(const SceneSpec& s, float x, float z, float& aimX, float& aimZ) {
  // The circle is centred on the origin. From (30, 0) with radius 30 and 0.25 ahead, the aim is
  // about (29.1, 7.4); a player off the circle is drawn back to it.
  float a = std::atan2(z, x) + s.aimAhead;
  aimX = s.circleRadius * std::cos(a);
  aimZ = s.circleRadius * std::sin(a);
}

}  // namespace bench
