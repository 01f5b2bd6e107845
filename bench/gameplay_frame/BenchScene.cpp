#include "BenchScene.h"

#include <cmath>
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

void circleAim(const SceneSpec& s, float x, float z, float& aimX, float& aimZ) {
  float a = std::atan2(z, x) + s.aimAhead;
  aimX = s.circleRadius * std::cos(a);
  aimZ = s.circleRadius * std::sin(a);
}

}  // namespace bench
