#include "game/scenes/campus/CampusBuildings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/CampusKit.h"

namespace game::campus {

namespace {

using eng::Color;
using eng::Material;
using eng::Vec2;
using eng::Vec3;

using palette::kTeal;
using palette::kTerracotta;
using palette::kWindowGlass;
const Color kTrim = palette::kWarmWhite;
const Color kSill = Color::rgb(226, 214, 192);
const Color kDoorLeaf = Color::rgb(42, 104, 108);

constexpr float kFloorHeight = 0.02f;
// Brick at the foot of outside walls, metres.
constexpr float kPlinth = 0.55f;
constexpr float kWindowWidth = 1.4f, kWindowSill = 0.95f;
// Inside, the painted dado's height; outside, the colour band's height and its centre below the wall top.
constexpr float kDado = 1.0f;
constexpr float kBandHeight = 0.26f, kBandDrop = 0.3f;
// A window every this many metres along a wall that faces the yard.
constexpr float kWindowPitch = 3.2f;
// Wall pieces shorter than this are corners left between doors: no windows, no trims.
constexpr float kMinTrimmed = 0.05f;

bool insideRect(Vec2 p, Vec2 min, Vec2 max) { return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y; }

// The world footprint of a piece (its size turned by its yaw, to the nearest quarter turn).
void footprint(const PieceDef& p, Vec2& min, Vec2& max) {
  const bool across = int(std::lround(p.yaw / 90)) % 2 != 0;
  const float w = across ? p.size.z : p.size.x, d = across ? p.size.x : p.size.z;
  min = {p.at.x - w / 2, p.at.z - d / 2};
  max = {p.at.x + w / 2, p.at.z + d / 2};
}

struct Side {
  char which;
  Vec2 a, b;   // from its west or south end
  Vec2 dir;    // unit, a to b
  Vec2 out;    // unit normal out of the room
  float yaw;   // the turn that lays a box's z along the side
  float inX;   // +1 when the box's local +x points into the room
  float length;
};

Side makeSide(char which, Vec2 a, Vec2 b) {
  Side s{which, a, b, {}, {}, 0, 0, 0};
  s.length = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
  s.dir = {(b.x - a.x) / s.length, (b.y - a.y) / s.length};
  const bool alongX = which == 's' || which == 'n';
  s.yaw = alongX ? 90.f : 0.f;
  s.out = which == 's' ? Vec2{0, -1} : which == 'n' ? Vec2{0, 1} : which == 'w' ? Vec2{-1, 0} : Vec2{1, 0};
  // A yaw of 90 turns local +x onto world -z; 0 leaves it on +x.
  const Vec2 localX = alongX ? Vec2{0, -1} : Vec2{1, 0};
  s.inX = (localX.x * -s.out.x + localX.y * -s.out.y) > 0 ? 1.f : -1.f;
  return s;
}

class Shell {
 public:
  Shell(Kit& kit, eng::Object& room, const RoomDef& r, const std::vector<RoomDef>& rooms, const std::vector<PieceDef>& furniture)
      : k_(kit), room_(room), r_(r), rooms_(rooms), furniture_(furniture) {}

  void build() {
    auto& floor = k_.part(room_, eng::MeshShape::Plane, {(r_.min.x + r_.max.x) / 2, kFloorHeight, (r_.min.y + r_.max.y) / 2},
                          {r_.max.x - r_.min.x, 1, r_.max.y - r_.min.y}, r_.floor, r_.floorMaterial, false);
    (void)floor;
    const Vec2 sw = r_.min, se{r_.max.x, r_.min.y}, nw{r_.min.x, r_.max.y}, ne = r_.max;
    auto open = [&](char s) { return r_.openSides.find(s) != std::string::npos; };
    if (!open('s')) side(makeSide('s', sw, se));
    if (!open('n')) side(makeSide('n', nw, ne));
    if (!open('w')) side(makeSide('w', sw, nw));
    if (!open('e')) side(makeSide('e', se, ne));
  }

 private:
  Vec2 at(const Side& s, float t) const { return {s.a.x + s.dir.x * t, s.a.y + s.dir.y * t}; }

  // True where the wall at `t` has the yard on its outside rather than another room.
  bool facesYard(const Side& s, float t) const {
    const Vec2 p = at(s, t), probe{p.x + s.out.x * 0.6f, p.y + s.out.y * 0.6f};
    for (const RoomDef& o : rooms_)
      if (&o != &r_ && insideRect(probe, o.min, o.max)) return false;
    return true;
  }

  // True where furniture stands against the wall over the span t0..t1 and would cover a window.
  bool blocked(const Side& s, float t0, float t1) const {
    for (const PieceDef& p : furniture_) {
      if (p.at.y + p.size.y < 1.0f) continue;
      Vec2 min, max;
      footprint(p, min, max);
      const Vec2 a = at(s, t0), b = at(s, t1);
      // The band just inside the wall where the window is.
      const Vec2 in{-s.out.x, -s.out.y};
      Vec2 bmin{std::min(a.x, b.x), std::min(a.y, b.y)}, bmax{std::max(a.x, b.x), std::max(a.y, b.y)};
      const Vec2 far{in.x * 1.0f, in.y * 1.0f};
      bmin = {std::min(bmin.x, bmin.x + far.x), std::min(bmin.y, bmin.y + far.y)};
      bmax = {std::max(bmax.x, bmax.x + far.x), std::max(bmax.y, bmax.y + far.y)};
      if (min.x < bmax.x && max.x > bmin.x && min.y < bmax.y && max.y > bmin.y) return true;
    }
    return false;
  }

  void side(const Side& s) {
    std::vector<std::pair<float, float>> gaps;
    for (const DoorDef& d : r_.doors)
      if (d.side == s.which) gaps.push_back({d.at - d.width / 2, d.at + d.width / 2});
    std::sort(gaps.begin(), gaps.end());
    float t = 0;
    int piece = 0;
    const std::string base = r_.name + "_Wall" + char(std::toupper(s.which));
    for (auto [g0, g1] : gaps) {
      if (g0 > t + kMinTrimmed) wallPiece(s, base + std::to_string(piece++), t, g0);
      t = std::max(t, g1);
    }
    if (s.length > t + kMinTrimmed) wallPiece(s, base + std::to_string(piece), t, s.length);
    int n = 0;
    for (const DoorDef& d : r_.doors)
      if (d.side == s.which) doorway(s, d, r_.name + "_Door" + char(std::toupper(s.which)) + std::to_string(n++));
  }

  void wallPiece(const Side& s, const std::string& name, float t0, float t1) {
    const float length = t1 - t0, h = r_.wallHeight, T = kWallThickness;
    const Vec2 mid = at(s, (t0 + t1) / 2);
    eng::Object& o = k_.group(room_, name, {mid.x, h / 2, mid.y}, s.yaw);
    // The solid wall overlaps its neighbours by a thickness so corners close.
    k_.solid(o, {}, {T, h, length + T});
    k_.box(o, {}, {T, h, length + T}, r_.wall, r_.wallMaterial);
    const float in = s.inX, y0 = -h / 2;
    // Inside: the skirting and a painted band along the top.
    k_.box(o, {in * (T / 2 + 0.015f), y0 + 0.07f, 0}, {0.03f, 0.14f, length - T}, shade(r_.wall, -0.45f), Material::Wood, false);
    k_.box(o, {in * (T / 2 + 0.005f), h / 2 - 0.14f, 0}, {0.01f, 0.22f, length - T}, kTeal, Material::PaintedWall, false);
    // A painted dado takes the scuffs of a school day and, in shade, keeps a wall from reading as bare grey.
    if (r_.dado) k_.box(o, {in * (T / 2 + 0.006f), y0 + kDado / 2, 0}, {0.012f, kDado, length - T}, *r_.dado, Material::PaintedWall, false);
    // On top, a coping that overhangs both faces: the block's roof edge.
    k_.box(o, {0, h / 2 + 0.06f, 0}, {T + 0.16f, 0.12f, length + T + 0.1f}, kTeal, Material::PaintedWall);

    // Outside, in runs that face the yard: brick at the foot and windows.
    const float step = 0.5f;
    float runStart = -1;
    for (float t = t0; t <= t1 + 1e-3f; t += step) {
      const bool yard = t < t1 && facesYard(s, std::min(t + step / 2, t1));
      if (yard && runStart < 0) runStart = t;
      if (!yard && runStart >= 0) {
        yardRun(o, s, t0, t1, runStart, std::min(t, t1));
        runStart = -1;
      }
    }
  }

  // Brick and windows over the run r0..r1 of the wall piece t0..t1 (object `o` at its middle).
  void yardRun(eng::Object& o, const Side& s, float t0, float t1, float r0, float r1) {
    const float out = -s.inX, T = kWallThickness, h = r_.wallHeight, y0 = -h / 2;
    const float mid = (t0 + t1) / 2;
    // Local z runs along the side from a to b for every side: yaw 90 turns +z onto +x, yaw 0 keeps it on +z.
    auto z = [&](float t) { return t - mid; };
    const float len = r1 - r0;
    k_.box(o, {out * (T / 2 + 0.02f), y0 + kPlinth / 2, z((r0 + r1) / 2)}, {0.04f, kPlinth, len + (r1 >= t1 - 1e-3f ? T / 2 : 0)},
           kTerracotta, Material::Brick);
    k_.box(o, {out * (T / 2 + 0.04f), y0 + kPlinth, z((r0 + r1) / 2)}, {0.06f, 0.05f, len}, kSill, Material::Concrete);
    // The block's colour band under the roof edge: blocks are told apart by it across the yard.
    k_.box(o, {out * (T / 2 + 0.015f), h / 2 - kBandDrop, z((r0 + r1) / 2)}, {0.03f, kBandHeight, len}, r_.trim,
           Material::PaintedWall, false);
    const int windows = int((len - 0.8f) / kWindowPitch) + (len >= kWindowWidth + 1.0f ? 1 : 0);
    const int count = std::min(windows, int(len / kWindowPitch) + 1);
    for (int i = 0; i < count; ++i) {
      const float t = r0 + len * (float(i) + 0.5f) / float(count);
      if (t - kWindowWidth / 2 < r0 + 0.3f || t + kWindowWidth / 2 > r1 - 0.3f) continue;
      if (blocked(s, t - kWindowWidth / 2, t + kWindowWidth / 2)) continue;
      window(o, z(t), y0, out, T);
    }
  }

  // A window in the wall object `o` whose floor is at local height `y0`.
  void window(eng::Object& o, float z, float y0, float out, float T) {
    const float sill = y0 + kWindowSill, hgt = kDoorHeight + 0.1f - kWindowSill, yc = sill + hgt / 2;
    for (float face : {out, -out}) {
      const float x = face * (T / 2);
      const bool outside = face == out;
      // The frame shows as the border of a white board behind the glass.
      k_.box(o, {x + face * 0.015f, yc, z}, {0.03f, hgt + 0.12f, kWindowWidth + 0.12f}, kTrim, Material::PaintedWall, false);
      k_.box(o, {x + face * 0.03f, yc, z}, {0.01f, hgt - 0.04f, kWindowWidth - 0.04f}, kWindowGlass, Material::Glass, false);
      if (outside) k_.box(o, {x + face * 0.038f, yc, z}, {0.02f, hgt - 0.04f, 0.06f}, kTrim, Material::PaintedWall, false);
      k_.box(o, {x + face * 0.07f, sill - 0.04f, z}, {0.14f, 0.07f, kWindowWidth + 0.24f}, outside ? kSill : shade(r_.wall, -0.4f),
             outside ? Material::Concrete : Material::Wood);
    }
  }

  void doorway(const Side& s, const DoorDef& d, const std::string& name) {
    const float h = r_.wallHeight, T = kWallThickness, w = d.width, in = s.inX;
    const Vec2 mid = at(s, d.at);
    eng::Object& o = k_.group(room_, name, {mid.x, 0, mid.y}, s.yaw);
    // The lintel over the opening: solid, so the camera stops short of the wall above a door too.
    const float head = h - kDoorHeight - 0.1f;
    if (head > 0.05f) {
      k_.box(o, {0, h - head / 2, 0}, {T, head, w}, r_.wall, r_.wallMaterial);
      k_.solidChild(o, "Lintel", {0, h - head / 2, 0}, {T, head, w});
    }
    // Frame: jambs and head on both faces.
    for (float face : {-1.f, 1.f}) {
      for (float sz : {-1.f, 1.f})
        k_.box(o, {face * (T / 2 + 0.015f), (kDoorHeight + 0.1f) / 2, sz * (w / 2 + 0.04f)}, {0.03f, kDoorHeight + 0.1f, 0.14f}, kTrim,
               Material::PaintedWall);
      k_.box(o, {face * (T / 2 + 0.015f), kDoorHeight + 0.12f, 0}, {0.03f, 0.14f, w + 0.22f}, kTrim, Material::PaintedWall);
    }
    for (float sz : {-1.f, 1.f}) k_.box(o, {0, (kDoorHeight + 0.1f) / 2, sz * (w / 2 - 0.02f)}, {T + 0.02f, kDoorHeight + 0.1f, 0.04f}, kTrim, Material::PaintedWall);
    k_.part(o, eng::MeshShape::Plane, {0, kFloorHeight + 0.004f, 0}, {T + 0.1f, 1, w}, Color::rgb(150, 140, 128), Material::Concrete, false);

    // The doors stand open into the room, one leaf for a narrow opening, two for a wide one.
    const int leaves = w > 1.7f ? 2 : 1;
    const float lw = (w - 0.08f) / float(leaves);
    const unsigned seed = scramble(unsigned(std::lround(mid.x * 7 + mid.y * 13)), 11);
    for (int i = 0; i < leaves; ++i) {
      const float hinge = i == 0 ? -w / 2 + 0.04f : w / 2 - 0.04f;
      const float open = 78 + float(scramble(seed, unsigned(i)) % 24);
      const float yaw = i == 0 ? in * open : 180 - in * open;
      eng::Object& leaf = k_.group(o, name + "_Leaf" + std::to_string(i), {in * (T / 2 + 0.03f), 0, hinge}, yaw);
      k_.box(leaf, {0, 0.01f + (kDoorHeight - 0.02f) / 2, lw / 2}, {0.05f, kDoorHeight - 0.02f, lw}, kDoorLeaf, Material::PaintedWall);
      k_.box(leaf, {0, 1.45f, lw / 2}, {0.06f, 0.5f, lw * 0.5f}, kWindowGlass, Material::Glass, false);
      k_.box(leaf, {0, 0.5f, lw / 2}, {0.06f, 0.5f, lw * 0.6f}, shade(kDoorLeaf, -0.15f), Material::PaintedWall, false);
      for (float f : {-1.f, 1.f}) k_.box(leaf, {f * 0.05f, 1.0f, lw - 0.1f}, {0.04f, 0.03f, 0.14f}, Color::rgb(200, 204, 208), Material::Metal, false);
      k_.solid(leaf, {0, kDoorHeight / 2, lw / 2}, {0.06f, kDoorHeight, lw});
    }
  }

  Kit& k_;
  eng::Object& room_;
  const RoomDef& r_;
  const std::vector<RoomDef>& rooms_;
  const std::vector<PieceDef>& furniture_;
};

}  // namespace

void buildRoomShell(Kit& kit, eng::Object& room, const RoomDef& r, const std::vector<RoomDef>& rooms,
                    const std::vector<PieceDef>& furniture) {
  Shell(kit, room, r, rooms, furniture).build();
}

}  // namespace game::campus
