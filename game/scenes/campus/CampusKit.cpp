#include "game/scenes/campus/CampusKit.h"

#include <algorithm>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/level/LevelAuthoring.h"

namespace game::campus {

namespace {
// Anything taller than this hides a standing character from the camera, so the camera treats it as a wall.
constexpr float kTallSolid = 1.6f;
// Solids standing on the floor reach at least this high: the navigation mesh climbs anything up
// to 0.4 m and the character only 0.3 m, so a lower kerb would be a path the character cannot take.
constexpr float kLowestSolid = 0.5f;
}  // namespace

eng::Object& Kit::group(eng::Object& parent, std::string name, eng::Vec3 at, float yaw) {
  eng::Object& o = engine.createObject(std::move(name), &parent);
  o.setLocalPosition(at);
  if (yaw != 0) o.setLocalRotation(eng::Quat::euler(0, yaw, 0));
  return o;
}

eng::MeshRenderer& Kit::part(eng::Object& o, eng::MeshShape shape, eng::Vec3 centre, eng::Vec3 size, eng::Color color,
                             eng::Material material, bool shadows) {
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = shape;
  r.offset = centre;
  r.size = size;
  r.color = color;
  r.material = material;
  r.isStatic = true;
  r.castShadows = shadows;
  return r;
}

void Kit::chamferedBox(eng::Object& o, eng::Vec3 c, eng::Vec3 s, eng::Color color, eng::Material material,
                       float chamfer) {
  const float k = std::min({chamfer, s.x / 4, s.y / 4, s.z / 4});
  // A full-width body stopping short of the top and a narrower core reaching it: a bevelled step
  // along every top edge, where the sun draws its highlight, for two boxes' worth of triangles.
  box(o, {c.x, c.y - k / 2, c.z}, {s.x, s.y - k, s.z}, color, material);
  box(o, c, {s.x - 2 * k, s.y, s.z - 2 * k}, shade(color, 0.05f), material);
}

void Kit::solid(eng::Object& o, eng::Vec3 centre, eng::Vec3 size) {
  const float bottom = centre.y - size.y / 2;
  if (bottom <= 0.05f && centre.y + size.y / 2 < kLowestSolid) {
    size.y = kLowestSolid - bottom;
    centre.y = bottom + size.y / 2;
  }
  auto& c = o.addComponent<eng::BoxCollider>();
  c.center = centre;
  c.size = size;
  o.setLayer(centre.y + size.y / 2 >= kTallSolid ? kWallLayer : kLowSolidLayer);
}

void Kit::solidChild(eng::Object& o, const std::string& name, eng::Vec3 centre, eng::Vec3 size) {
  eng::Object& child = engine.createObject(o.name() + "_" + name, &o);
  solid(child, centre, size);
}

eng::Color shade(eng::Color c, float f) {
  auto ch = [f](float v) { return std::clamp(f >= 0 ? v + (1 - v) * f : v * (1 + f), 0.0f, 1.0f); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

unsigned scramble(unsigned seed, unsigned salt) {
  unsigned h = seed * 0x9E3779B1u ^ (salt + 0x7F4A7C15u + (seed << 6) + (seed >> 2));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

eng::Color pick(const eng::Color* palette, int count, unsigned seed) { return palette[scramble(seed, 17) % unsigned(count)]; }

}  // namespace game::campus
