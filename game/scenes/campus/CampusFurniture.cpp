// Furniture sets, rooms' furniture and the yard, three keys of assets/campus.json:
//
//   furnitureSets  {SET: [piece]}       a room type's furniture, positions from the room's south-west corner
//   roomFurniture  {ROOM: {set, add, remove}}
//                  set     ""            the furniture set the room takes (none: only its own pieces)
//                  add     [piece]       more pieces; one named like a piece of the set replaces it
//                  remove  [name]        pieces of the set the room leaves out
//   outdoors       [piece]               the yard, world positions
//
// A piece:
//   kind      (required)  one of pieceKindNames(): "desk", "tree", "parked-car", ...
//   name      kind_N      N its place in the list; rows add _1, _2, ...
//   at        [x,z] or [x,y,z]  [0,0,0]   footprint centre, y = height of its base
//   yaw       0           degrees about +Y; 0 faces north (+z), 90 east
//   size      [w,h,d]     the kind's own; each clamped to 0.02 .. 200 m
//   color     "#rrggbb"   the kind's own
//   material  name        the kind's own ("wood", "metal", ...)
//   text      ""          writing, for the kinds that show some (blackboard, notice, sign)
//   seed      N's place   0 .. 1000000: varies grown models (trees, bushes, books)
//   repeat    [nx,nz]     [1,1]   a row or a block of copies, each 1 .. 40
//   step      [dx,dz]     size + 0.6 m   distance between copies, along the unturned x and z
//
// Values of the wrong type are reported with their place and the default kept; numbers out of
// range are reported and clamped; a piece of an unknown kind, a room or a set that does not
// exist, is reported and skipped; a room's piece whose centre lies outside the room is reported
// and moved to the nearest point inside.
#include "game/scenes/campus/CampusFurniture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "game/scenes/campus/CampusKit.h"
#include "game/scenes/campus/CampusModels.h"

namespace game::campus {

namespace {

constexpr float kMinSize = 0.02f, kMaxSize = 200;
constexpr int kMaxRepeat = 40;
constexpr float kMaxSeed = 1e6f;
// Copies without a step stand this far apart, metres: room to walk between desks.
constexpr float kDefaultGap = 0.6f;

class PieceReader {
 public:
  explicit PieceReader(std::vector<std::string>& warnings) : warnings_(warnings) {}

  void warn(const std::string& where, const std::string& what) { warnings_.push_back(where + ": " + what); }

  /// The numbers of `v` when it is an array of `n` (or, with `orTwo`, 2) numbers.
  static bool numbers(const eng::Json& v, size_t n, size_t orTwo, std::vector<float>& out) {
    if (!v.isArray() || (v.size() != n && v.size() != orTwo)) return false;
    out.clear();
    for (const eng::Json& x : v.items()) {
      if (!x.isNumber()) return false;
      out.push_back(float(x.asNumber()));
    }
    return true;
  }
  float clamped(float v, float lo, float hi, const std::string& where) {
    if (v >= lo && v <= hi) return v;
    const float c = std::clamp(v, lo, hi);
    warn(where, "out of range " + trimmed(lo) + " .. " + trimmed(hi) + "; " + trimmed(c) + " used");
    return c;
  }
  static std::string trimmed(float v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
  }

  /// Piece number `index` of a list at `where`; false when it cannot be placed at all.
  bool piece(const eng::Json& o, const std::string& where, size_t index, std::vector<PieceDef>& out) {
    if (!o.isObject()) {
      warn(where, "not an object; skipped");
      return false;
    }
    const eng::Json kindValue = o.member("kind");
    const PieceKind* kind = kindValue.isString() ? pieceKindByName(kindValue.asString()) : nullptr;
    if (!kind) {
      warn(where + ".kind", o.contains("kind") ? "not a known kind; skipped" : "missing; skipped");
      return false;
    }
    PieceDef p;
    p.kind = std::string(kind->name);
    p.size = kind->size;
    p.color = kind->color;
    p.material = kind->material;
    p.seed = unsigned(index);
    p.name = p.kind + "_" + std::to_string(index);
    std::vector<float> v;
    for (const eng::JsonMember& m : o.members()) {
      const std::string place = where + "." + m.key;
      const eng::Json& x = m.value;
      if (m.key == "kind") {
      } else if (m.key == "name") {
        if (x.isString() && !x.asString().empty()) p.name = x.asString();
        else warn(place, "not a text; " + p.name + " used");
      } else if (m.key == "at") {
        if (numbers(x, 3, 2, v)) p.at = v.size() == 3 ? eng::Vec3{v[0], v[1], v[2]} : eng::Vec3{v[0], 0, v[1]};
        else warn(place, "not [x, z] or [x, y, z]");
      } else if (m.key == "yaw") {
        if (x.isNumber()) p.yaw = clamped(float(x.asNumber()), -360, 360, place);
        else warn(place, "not a number");
      } else if (m.key == "size") {
        if (numbers(x, 3, 3, v))
          p.size = {clamped(v[0], kMinSize, kMaxSize, place), clamped(v[1], kMinSize, kMaxSize, place),
                    clamped(v[2], kMinSize, kMaxSize, place)};
        else warn(place, "not [w, h, d]");
      } else if (m.key == "color") {
        if (!color(x, p.color)) warn(place, "not a colour \"#rrggbb\"");
      } else if (m.key == "material") {
        std::optional<eng::Material> mat = x.isString() ? eng::materialByName(x.asString()) : std::nullopt;
        if (mat) p.material = *mat;
        else warn(place, "not a known material; \"" + std::string(eng::materialName(p.material)) + "\" used");
      } else if (m.key == "text") {
        if (x.isString()) p.text = x.asString();
        else warn(place, "not a text");
      } else if (m.key == "seed") {
        if (x.isNumber()) p.seed = unsigned(clamped(float(x.asNumber()), 0, kMaxSeed, place));
        else warn(place, "not a number");
      } else if (m.key != "repeat" && m.key != "step") {
        warn(place, "not a key of a piece; ignored");
      }
    }
    int nx = 1, nz = 1;
    if (o.contains("repeat")) {
      const std::string place = where + ".repeat";
      if (numbers(o.member("repeat"), 2, 2, v)) {
        nx = int(clamped(v[0], 1, kMaxRepeat, place));
        nz = int(clamped(v[1], 1, kMaxRepeat, place));
      } else {
        warn(place, "not [nx, nz]");
      }
    }
    eng::Vec2 step{p.size.x + kDefaultGap, p.size.z + kDefaultGap};
    if (o.contains("step")) {
      if (numbers(o.member("step"), 2, 2, v)) step = {clamped(v[0], -kMaxSize, kMaxSize, where + ".step"),
                                                      clamped(v[1], -kMaxSize, kMaxSize, where + ".step")};
      else warn(where + ".step", "not [dx, dz]");
    }
    if (nx * nz == 1) {
      out.push_back(p);
      return true;
    }
    int n = 0;
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i < nx; ++i) {
        PieceDef c = p;
        c.name = p.name + "_" + std::to_string(++n);
        c.at = {p.at.x + step.x * float(i), p.at.y, p.at.z + step.y * float(j)};
        c.seed = p.seed * 131u + unsigned(n);
        out.push_back(c);
      }
    return true;
  }

  std::vector<PieceDef> list(const eng::Json& v, const std::string& where) {
    std::vector<PieceDef> out;
    if (!v.isArray()) {
      warn(where, "not a list");
      return out;
    }
    for (size_t i = 0; i < v.size(); ++i) piece(v.items()[i], where + "[" + std::to_string(i) + "]", i, out);
    return out;
  }

  static bool color(const eng::Json& v, eng::Color& out) {
    if (!v.isString()) return false;
    const std::string t = v.asString();
    if ((t.size() != 7 && t.size() != 9) || t[0] != '#') return false;
    char* end = nullptr;
    unsigned long bits = std::strtoul(t.c_str() + 1, &end, 16);
    if (*end != '\0') return false;
    if (t.size() == 7) bits = (bits << 8) | 0xFF;
    out = eng::Color::rgb(int((bits >> 24) & 0xFF), int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF),
                          int(bits & 0xFF));
    return true;
  }

 private:
  std::vector<std::string>& warnings_;
};

// A set piece, written from the room's corner, in the world, kept inside the room.
PieceDef intoRoom(PieceReader& r, PieceDef p, const RoomArea& room, const std::string& where) {
  eng::Vec3 at{room.min.x + p.at.x, p.at.y, room.min.y + p.at.z};
  const eng::Vec3 inside{std::clamp(at.x, room.min.x, room.max.x), at.y, std::clamp(at.z, room.min.y, room.max.y)};
  if (inside.x != at.x || inside.z != at.z) r.warn(where + "." + p.name, "outside its room; moved inside");
  p.at = inside;
  return p;
}

}  // namespace

DressingDef parseDressing(const eng::Json& doc, const std::vector<RoomArea>& rooms, std::vector<std::string>& warnings) {
  PieceReader r(warnings);
  DressingDef d;
  if (doc.contains("furnitureSets")) {
    const eng::Json sets = doc.member("furnitureSets");
    if (!sets.isObject()) r.warn("furnitureSets", "not an object; ignored");
    else
      for (const eng::JsonMember& m : sets.members()) d.sets[m.key] = r.list(m.value, "furnitureSets." + m.key);
  }
  if (doc.contains("outdoors")) d.outdoors = r.list(doc.member("outdoors"), "outdoors");
  if (!doc.contains("roomFurniture")) return d;
  const eng::Json all = doc.member("roomFurniture");
  if (!all.isObject()) {
    r.warn("roomFurniture", "not an object; ignored");
    return d;
  }
  for (const eng::JsonMember& m : all.members()) {
    const std::string where = "roomFurniture." + m.key;
    auto room = std::find_if(rooms.begin(), rooms.end(), [&](const RoomArea& a) { return a.name == m.key; });
    if (room == rooms.end()) {
      r.warn(where, "no such room; skipped");
      continue;
    }
    if (!m.value.isObject()) {
      r.warn(where, "not an object; skipped");
      continue;
    }
    RoomFurnitureDef f;
    const eng::Json& o = m.value;
    for (const eng::JsonMember& k : o.members())
      if (k.key != "set" && k.key != "add" && k.key != "remove") r.warn(where + "." + k.key, "not a key of a room's furniture; ignored");
    if (o.contains("set")) {
      const eng::Json s = o.member("set");
      if (s.isString() && d.sets.count(s.asString())) f.set = s.asString();
      else r.warn(where + ".set", "not a furniture set; the room takes none");
    }
    if (o.contains("add")) f.add = r.list(o.member("add"), where + ".add");
    if (o.contains("remove")) {
      const eng::Json rm = o.member("remove");
      if (!rm.isArray()) r.warn(where + ".remove", "not a list of names");
      else
        for (size_t i = 0; i < rm.size(); ++i) {
          if (rm.items()[i].isString()) f.remove.push_back(rm.items()[i].asString());
          else r.warn(where + ".remove[" + std::to_string(i) + "]", "not a name");
        }
    }
    std::vector<PieceDef>& out = d.rooms[m.key];
    std::vector<PieceDef> pieces = f.set.empty() ? std::vector<PieceDef>{} : d.sets[f.set];
    for (const std::string& name : f.remove) {
      // A row is removed whole by its own name, or copy by copy by the copies' names.
      auto gone = [&](const PieceDef& p) { return p.name == name || p.name.rfind(name + "_", 0) == 0; };
      if (std::none_of(pieces.begin(), pieces.end(), gone)) r.warn(where + ".remove", "no piece " + name + " in the set");
      pieces.erase(std::remove_if(pieces.begin(), pieces.end(), gone), pieces.end());
    }
    for (const PieceDef& a : f.add) {
      auto same = std::find_if(pieces.begin(), pieces.end(), [&](const PieceDef& p) { return p.name == a.name; });
      if (same != pieces.end()) *same = a;
      else pieces.push_back(a);
    }
    for (const PieceDef& p : pieces) out.push_back(intoRoom(r, p, *room, where));
  }
  return d;
}

std::vector<std::string> pieceKindNames() {
  std::vector<std::string> names;
  for (const PieceKind& k : pieceKinds()) names.emplace_back(k.name);
  return names;
}

eng::Object& buildPiece(Kit& kit, eng::Object& parent, const PieceDef& p) {
  eng::Object& o = kit.group(parent, p.name, p.at, p.yaw);
  if (const PieceKind* k = pieceKindByName(p.kind)) k->build(kit, o, p);
  return o;
}

}  // namespace game::campus
