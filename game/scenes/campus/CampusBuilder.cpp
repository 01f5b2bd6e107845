/*
 * Turns the campus data into scene objects under a single "Environment" root. The build lays the
 * sun and ground first, then paint, free-standing walls, rooms, blocks, yard pieces and signs,
 * each through a small helper that makes the object and sets its look. Rooms pass their shell and
 * furniture pieces on to the campus kit code, while their door signs are worked out separately as
 * plain values and hung afterwards. A last pass walks the finished tree and picks a material by
 * object name for surfaces still Plain, so renaming an object can change how it looks.
 */
#include "game/scenes/campus/CampusBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/level/LevelAuthoring.h"
#include "game/scenes/campus/CampusBuildings.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/CampusKit.h"

namespace game::campus {

namespace {

using eng::Vec2;
using eng::Vec3;

// Paint sits a hair above the ground so it never fights it for the same depth.
constexpr float kPaintHeight = 0.01f;
// Door signs hang on the wall over the door frame: centre this high, letters this tall (read
// from 5 to 10 m), standing this far proud of the wall face.
constexpr float kDoorSignHeight = 2.56f;
constexpr float kDoorSignLetters = 0.3f;
constexpr float kSignProud = 0.05f;

eng::Object& paintPlane(eng::Engine& e, eng::Object& parent, std::string name, Vec2 min, Vec2 max, float y,
                        eng::Color color, eng::Material material) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  // The Vec2 corners are ground coordinates, their y being world z. With min (2, 3) and max (6, 5)
  // the plane is 4 by 2, centred at x 4, z 4; min must be the lower corner on both axes or the
  // size turns negative.
  o.setPosition({(min.x + max.x) / 2, y, (min.y + max.y) / 2});
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Plane;
  r.size = {max.x - min.x, 1, max.y - min.y};
  r.color = color;
  r.material = material;
  r.isStatic = true;
  r.castShadows = false;
  return o;
}

eng::Object& wall(eng::Engine& e, eng::Object& parent, const WallDef& w) {
  const float dx = w.to.x - w.from.x, dz = w.to.y - w.from.y;
  // The box is made one wall thickness longer than this, half at each end, so walls that share an
  // endpoint close their corner.
  const float length = std::sqrt(dx * dx + dz * dz);
  // Along z the box is the wall's length; the yaw turns it onto the segment.
  eng::Object& o = makeStaticBox(e, &parent, w.name, {(w.from.x + w.to.x) / 2, w.height / 2, (w.from.y + w.to.y) / 2},
                                 {kWallThickness, w.height, length + kWallThickness}, w.color);
  // dx comes first because yaw is measured from +z towards +x. A wall from (0, 0) to (3, 4) is 5
  // long and turns about 36.9 degrees.
  o.setRotation(eng::Quat::euler(0, std::atan2(dx, dz) * eng::kRadToDeg, 0));
  o.getComponent<eng::MeshRenderer>()->material = w.material;
  // A cap along the top, so a low wall reads as built rather than cut.
  Kit(e).box(o, {0, w.height / 2 + 0.04f, 0}, {kWallThickness + 0.1f, 0.08f, length + kWallThickness + 0.1f},
             eng::Color::rgb(236, 226, 206), eng::Material::Concrete);
  return o;
}

void block(eng::Engine& e, eng::Object& parent, const BlockDef& b) {
  // A block's `at.y` is its underside, so half the height is added to get the box centre.
  makeStaticBox(e, &parent, b.name, {b.at.x, b.at.y + b.size.y / 2, b.at.z}, b.size, b.color)
      .getComponent<eng::MeshRenderer>()
      ->material = b.material;
}

void sign(eng::Engine& e, eng::Object& parent, std::string name, const std::string& text, Vec3 at, float yaw,
          float height) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, yaw, 0));
  auto& t = o.addComponent<eng::TextSign>();
  t.text = text;
  t.height = height;
  t.background = eng::Color::rgb(31, 92, 95);
  t.color = eng::Color::rgb(250, 246, 236);
}

void room(Kit& kit, eng::Object& parent, const RoomDef& r, const CampusData& data) {
  eng::Object& o = kit.engine.createObject(r.name, &parent);
  static const std::vector<PieceDef> kNone;
  // Dressing is matched by the room's exact name; a room without an entry is built with no pieces.
  auto found = data.dressing.rooms.find(r.name);
  const std::vector<PieceDef>& pieces = found == data.dressing.rooms.end() ? kNone : found->second;
  // The shell gets the pieces too, because it leaves out windows that tall furniture would cover.
  buildRoomShell(kit, o, r, data.rooms, pieces);
  for (const BlockDef& b : r.furniture) block(kit.engine, o, b);
  for (const PieceDef& p : pieces) buildPiece(kit, o, p);

  const std::vector<RoomSign> signs = roomSigns(r);
  for (size_t n = 0; n < signs.size(); ++n)
    sign(kit.engine, o, r.name + "_Sign" + (r.doors.empty() ? std::string() : std::to_string(n)), signs[n].text,
         signs[n].at, signs[n].yaw, kDoorSignLetters);
}

}  // namespace

namespace {

// Until every surface of the campus data names its material, each surface that names none
// gets the one its role suggests, so the campus is not drawn in bare colour.
void giveSurfacesDefaultMaterials(eng::Object& node) {
  // Plain counts as "no material named", so any other choice in the data is kept.
  if (auto* r = node.getComponent<eng::MeshRenderer>(); r && r->material == eng::Material::Plain) {
    const std::string& n = node.name();
    auto has = [&](const char* part) { return n.find(part) != std::string::npos; };
    using M = eng::Material;
    // The first match wins, so the order matters: "CarPark_Wall0" becomes Plaster, not Asphalt.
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
  // Low walls pull the sign down to 0.3 below their top: a 2.5 wall gives 2.2, a 3.0 wall keeps
  // 2.56.
  const float y = std::min(kDoorSignHeight, r.wallHeight - 0.3f);
  const float off = kWallThickness / 2 + kSignProud;
  for (const DoorDef& d : r.doors) {
    // `d.at` runs from the room's west end on 's' and 'n' and from its south end otherwise. With
    // min.x 10, a south door at 3 puts its sign at x 13. Any letter but s, n or w counts as east.
    switch (d.side) {
      case 's': signs.push_back({{r.min.x + d.at, y, r.min.y - off}, r.label, 180}); break;
      case 'n': signs.push_back({{r.min.x + d.at, y, r.max.y + off}, r.label, 0}); break;
      case 'w': signs.push_back({{r.min.x - off, y, r.min.y + d.at}, r.label, 270}); break;
      default: signs.push_back({{r.max.x + off, y, r.min.y + d.at}, r.label, 90}); break;
    }
  }
  if (r.doors.empty()) signs.push_back({{(r.min.x + r.max.x) / 2, y, r.min.y - off}, r.label, 180});
  return signs;
}

eng::Object& buildCampusEnvironment(eng::Engine& e, const CampusData& data) {
  Kit kit(e);
  eng::Object& env = e.createObject("Environment");
  eng::Object& sun = e.createObject("Sun", &env);
  sun.setRotation(eng::Quat::euler(50, -30, 0));
  sun.addComponent<eng::Light>();

  const float g = data.groundHalf;
  // Half a metre thick and centred at -0.25, so the ground's top face lies at height 0.
  makeStaticBox(e, &env, "Ground", {0, -0.25f, 0}, {2 * g, 0.5f, 2 * g}, data.ground)
      .getComponent<eng::MeshRenderer>()
      ->material = data.groundMaterial;
  for (const PaintDef& p : data.paint) paintPlane(e, env, p.name, p.min, p.max, kPaintHeight, p.color, p.material);
  for (const WallDef& w : data.walls) wall(e, env, w);
  for (const RoomDef& r : data.rooms) room(kit, env, r, data);
  for (const BlockDef& b : data.blocks) block(e, env, b);
  eng::Object& yard = e.createObject("Yard", &env);
  for (const PieceDef& p : data.dressing.outdoors) buildPiece(kit, yard, p);
  for (const SignDef& s : data.signs) sign(e, env, s.name, s.text, s.at, s.yaw, s.height);
  // Runs last because it only reaches objects already under `env`.
  giveSurfacesDefaultMaterials(env);
  return env;
}

}  // namespace game::campus
