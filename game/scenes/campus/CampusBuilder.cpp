#include "game/scenes/campus/CampusBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/level/LevelAuthoring.h"
#include "game/scenes/campus/CampusData.h"

namespace game::campus {

namespace {

using eng::Vec2;
using eng::Vec3;

// Metres; thin enough to read as a wall, thick enough that the character's sweep never tunnels.
constexpr float kWallThickness = 0.3f;
// Paint and floors sit a hair above the ground so they never fight it for the same depth.
constexpr float kPaintHeight = 0.01f;
constexpr float kFloorHeight = 0.02f;
// Door signs hang this far above the wall top, metres: high enough that the on-foot camera, about
// 3.2 m up, passes under a sign at a doorway instead of through it.
constexpr float kSignAboveWall = 1.1f;

eng::Object& paintPlane(eng::Engine& e, eng::Object& parent, std::string name, Vec2 min, Vec2 max, float y,
                        eng::Color color) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition({(min.x + max.x) / 2, y, (min.y + max.y) / 2});
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Plane;
  r.size = {max.x - min.x, 1, max.y - min.y};
  r.color = color;
  r.isStatic = true;
  r.castShadows = false;
  return o;
}

eng::Object& wall(eng::Engine& e, eng::Object& parent, std::string name, Vec2 from, Vec2 to, float height,
                  eng::Color color) {
  const float dx = to.x - from.x, dz = to.y - from.y;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Along z the box is the wall's length; the yaw turns it onto the segment.
  eng::Object& o = makeStaticBox(e, &parent, std::move(name), {(from.x + to.x) / 2, height / 2, (from.y + to.y) / 2},
                                 {kWallThickness, height, length + kWallThickness}, color);
  o.setRotation(eng::Quat::euler(0, std::atan2(dx, dz) * eng::kRadToDeg, 0));
  return o;
}

void block(eng::Engine& e, eng::Object& parent, const BlockDef& b) {
  makeStaticBox(e, &parent, b.name, {b.at.x, b.at.y + b.size.y / 2, b.at.z}, b.size, b.color);
}

void sign(eng::Engine& e, eng::Object& parent, std::string name, const std::string& text, Vec3 at, float yaw,
          float height) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, yaw, 0));
  auto& t = o.addComponent<eng::TextSign>();
  t.text = text;
  t.height = height;
}

// One side of a room from `a` to `b`, with the doors on it cut out.
void side(eng::Engine& e, eng::Object& room, const RoomDef& r, char which, Vec2 a, Vec2 b) {
  const float length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  std::vector<std::pair<float, float>> gaps;
  for (const DoorDef& d : r.doors)
    if (d.side == which) gaps.push_back({d.at - d.width / 2, d.at + d.width / 2});
  std::sort(gaps.begin(), gaps.end());
  const Vec2 dir{(b.x - a.x) / length, (b.y - a.y) / length};
  auto point = [&](float t) { return Vec2{a.x + dir.x * t, a.y + dir.y * t}; };
  float t = 0;
  int piece = 0;
  const std::string base = r.name + "_Wall" + char(std::toupper(which));
  for (auto [g0, g1] : gaps) {
    if (g0 > t + 0.05f) wall(e, room, base + std::to_string(piece++), point(t), point(g0), r.wallHeight, r.wall);
    t = std::max(t, g1);
  }
  if (length > t + 0.05f) wall(e, room, base + std::to_string(piece), point(t), point(length), r.wallHeight, r.wall);
}

void room(eng::Engine& e, eng::Object& parent, const RoomDef& r) {
  eng::Object& o = e.createObject(r.name, &parent);
  paintPlane(e, o, r.name + "_Floor", r.min, r.max, kFloorHeight, r.floor);
  // Sides run west to east and south to north, as the doors' `at` counts.
  const Vec2 sw = r.min, se{r.max.x, r.min.y}, nw{r.min.x, r.max.y}, ne = r.max;
  auto open = [&](char s) { return r.openSides.find(s) != std::string::npos; };
  if (!open('s')) side(e, o, r, 's', sw, se);
  if (!open('n')) side(e, o, r, 'n', nw, ne);
  if (!open('w')) side(e, o, r, 'w', sw, nw);
  if (!open('e')) side(e, o, r, 'e', se, ne);
  for (const BlockDef& b : r.furniture) block(e, o, b);

  // Facing south like the camera's view, so they can be read on the way in.
  const std::vector<RoomSign> signs = roomSigns(r);
  for (size_t n = 0; n < signs.size(); ++n)
    sign(e, o, r.name + "_Sign" + (r.doors.empty() ? std::string() : std::to_string(n)), signs[n].text,
         signs[n].at, 180, 0.55f);
}

}  // namespace

namespace {

// Until every surface of the campus data names its material, each surface that names none
// gets the one its role suggests, so the campus is not drawn in bare colour.
void giveSurfacesDefaultMaterials(eng::Object& node) {
  if (auto* r = node.getComponent<eng::MeshRenderer>(); r && r->material == eng::Material::Plain) {
    const std::string& n = node.name();
    auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
    using M = eng::Material;
    r->material = has("_Floor")                          ? M::FloorTiles
                  : has("_Wall")                         ? M::Plaster
                  : has("Fence") || has("GatePost")      ? M::Brick
                  : n == "Ground" || has("SportsGround") ? M::Grass
                  : has("Road") || has("CarPark")        ? M::Asphalt
                  : has("Plaza") || has("Path")          ? M::Concrete
                  : has("Booth")                         ? M::Plaster
                  : has("Tree")                          ? M::Plain
                                                         : M::Wood;
  }
  for (eng::Object* child : node.children()) giveSurfacesDefaultMaterials(*child);
}

}  // namespace

std::vector<RoomSign> roomSigns(const RoomDef& r) {
  std::vector<RoomSign> signs;
  const float y = r.wallHeight + kSignAboveWall;
  for (const DoorDef& d : r.doors) {
    Vec3 at;
    switch (d.side) {
      case 's': at = {r.min.x + d.at, y, r.min.y - 0.2f}; break;
      case 'n': at = {r.min.x + d.at, y, r.max.y + 0.2f}; break;
      case 'w': at = {r.min.x - 0.2f, y, r.min.y + d.at}; break;
      default: at = {r.max.x + 0.2f, y, r.min.y + d.at}; break;
    }
    signs.push_back({at, r.label});
  }
  if (r.doors.empty()) signs.push_back({{(r.min.x + r.max.x) / 2, y, r.min.y - 0.2f}, r.label});
  return signs;
}

eng::Object& buildCampusEnvironment(eng::Engine& e, const CampusData& data) {
  eng::Object& env = e.createObject("Environment");
  eng::Object& sun = e.createObject("Sun", &env);
  sun.setRotation(eng::Quat::euler(50, -30, 0));
  sun.addComponent<eng::Light>();

  const float g = data.groundHalf;
  makeStaticBox(e, &env, "Ground", {0, -0.25f, 0}, {2 * g, 0.5f, 2 * g}, data.ground);
  for (const PaintDef& p : data.paint) paintPlane(e, env, p.name, p.min, p.max, kPaintHeight, p.color);
  for (const WallDef& w : data.walls) wall(e, env, w.name, w.from, w.to, w.height, w.color);
  for (const RoomDef& r : data.rooms) room(e, env, r);
  for (const BlockDef& b : data.blocks) block(e, env, b);
  for (const SignDef& s : data.signs) sign(e, env, s.name, s.text, s.at, s.yaw, s.height);
  giveSurfacesDefaultMaterials(env);
  return env;
}

}  // namespace game::campus
