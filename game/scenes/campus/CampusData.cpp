// Campus data, assets/campus.json. Keys read, with their defaults:
//
//   groundHalf   number  75        half width of the ground square (the outside beyond the fence)
//   ground       colour  #6ea05a
//   groundMaterial material "grass"
//   defaultStart [x,z]   [0,0]     where the scene's default character waits
//   schoolBag    [x,y,z] [0,0,0]   the bag that lies about in level 0 only
//   walls        [{name, from:[x,z], to:[x,z], height 3, color #aa9682, material "brick"}]
//   paint        [{name, min:[x,z], max:[x,z], color #969696, material "concrete"}]  paths and marked areas
//   rooms        [{name, label (= name), min, max, floor #c8c8c8, wall #dcd2be, wallHeight 3,
//                  floorMaterial "floor-tiles", wallMaterial "plaster",
//                  trim #1f5c5f (the painted band outside under the roof edge),
//                  dado (none: paint on the lower metre of the walls inside),
//                  open "" (sides without a wall: any of "nsew"),
//                  doors [{side "s", at (= middle of the side), width 2.4}],
//                  furniture [block]}]
//   blocks       [block]   free-standing solids: {name, at:[x,z] or [x,y,z] (y = base height),
//                          size:[w,h,d] 1,1,1, color #967a5a, material "plain"}
//   signs        [{name, text, at:[x,y,z], yaw 180, height 0.6}]
//   levels       exactly 20, index = level:
//     label, start:[x,z], yaw 0, destination:[x,z]          (start and destination required)
//     character  {shirt, legs, feminine false}                the level's own player (from level 11)
//     car        {at, yaw 0, carPoint, playerPoint (none)}
//     walkers    [{name, a, b, speed 1.4, look}]
//     guards     [{name, at, to (= at), speed 1.2, look (a guard's uniform)}]
//     chaser     {name, at, speed 1.2}                        fails the level when it touches the player
//     props      [{name, at:[x,y,z], size 0.4^3, color #f0f0f0, sphere false}]
//     cutScene   {kind "two", at, yaw 0, caption "", seconds 3, item {prop}, knockDown false, other {look},
//                 standsFor ""}   standsFor: the name of one of the level's walkers or guards
//   furnitureSets, roomFurniture, outdoors: the furniture and the yard, read by parseDressing()
//                (CampusFurniture.cpp, where their keys are listed)
//
// A material is named as eng::materialByName() knows it ("plaster", "floor-tiles"); an unknown one is
// reported and the default kept.
//
// Ranges (CampusData.h): positions -300..300 on every axis; groundHalf 10..300; sizes, heights and
// widths above 0 and at most 100; speeds 0..10; yaws -360..360; cutScene.seconds 1..60. A number
// outside its range is reported and clamped to it.
//
// Colours are "#rrggbb" or "#rrggbbaa". A value of the wrong type is reported and its default kept, and
// so are sizes, heights and widths that are not above zero. A room without a name is named after its
// place ("rooms[3]"), a room whose min and max meet is skipped, and a level start or destination off
// the ground square is reported. Text that is not JSON, or not exactly 20 levels, fails the load.
#include "game/scenes/campus/CampusData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Json.h"

namespace game::campus {

namespace {

constexpr size_t kLevelCount = 20;

/// Member `key` of `o`; nullopt only when absent, so a written null is reported as a wrong type.
std::optional<eng::Json> find(const eng::Json& o, const char* key) {
  if (!o.contains(key)) return std::nullopt;
  return o.member(key);
}

/// Numbers beyond this are cut before they become floats; every range is far inside it.
constexpr double kFloatLimit = 1e30;

class Reader {
 public:
  explicit Reader(std::vector<std::string>& warnings) : warnings_(warnings) {}

  void warn(const std::string& where, const std::string& what) { warnings_.push_back(where + ": " + what); }

  float num(const eng::Json& o, const char* key, float fallback, const std::string& where) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return fallback;
    if (!v->isNumber()) {
      warn(where + "." + key, "not a number");
      return fallback;
    }
    return coordinate(*v);
  }
  /// A number within lo..hi; one outside is reported and clamped.
  float num(const eng::Json& o, const char* key, float fallback, const std::string& where, float lo, float hi) {
    return within(num(o, key, fallback, where), lo, hi, where + "." + key);
  }
  float within(float v, float lo, float hi, const std::string& place) {
    if (v >= lo && v <= hi) return v;
    const float clamped = std::clamp(v, lo, hi);
    warn(place, "outside " + trimmed(lo) + ".." + trimmed(hi) + "; " + trimmed(clamped) + " used");
    return clamped;
  }
  /// A position: every axis within the campus.
  eng::Vec2 place(eng::Vec2 p, const std::string& where) {
    return {within(p.x, -kMaxCoordinate, kMaxCoordinate, where + "[0]"),
            within(p.y, -kMaxCoordinate, kMaxCoordinate, where + "[1]")};
  }
  eng::Vec3 place(eng::Vec3 p, const std::string& where) {
    return {within(p.x, -kMaxCoordinate, kMaxCoordinate, where + "[0]"),
            within(p.y, -kMaxCoordinate, kMaxCoordinate, where + "[1]"),
            within(p.z, -kMaxCoordinate, kMaxCoordinate, where + "[2]")};
  }
  std::string str(const eng::Json& o, const char* key, const std::string& fallback, const std::string& where) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return fallback;
    if (!v->isString()) {
      warn(where + "." + key, "not a text");
      return fallback;
    }
    return v->asString();
  }
  bool flag(const eng::Json& o, const char* key, bool fallback, const std::string& where) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return fallback;
    if (!v->isBool()) {
      warn(where + "." + key, "not true or false");
      return fallback;
    }
    return v->asBool();
  }
  /// [x, z]; `required` reports a missing one.
  eng::Vec2 vec2(const eng::Json& o, const char* key, eng::Vec2 fallback, const std::string& where,
                 bool required = false) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) {
      if (required) warn(where + "." + key, "missing");
      return fallback;
    }
    const auto& a = v->items();
    if (a.size() != 2 || !a[0].isNumber() || !a[1].isNumber()) {
      warn(where + "." + key, "not [x, z]");
      return fallback;
    }
    return place(eng::Vec2{coordinate(a[0]), coordinate(a[1])}, where + "." + key);
  }
  /// [x, y, z], or [x, z] with y = 0 when `allowFlat`: a position.
  eng::Vec3 vec3(const eng::Json& o, const char* key, eng::Vec3 fallback, const std::string& where,
                 bool allowFlat = false) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return fallback;
    return place(triple(*v, key, fallback, where, allowFlat), where + "." + key);
  }
  /// Three numbers as written, not yet held to a range.
  eng::Vec3 triple(const eng::Json& v, const char* key, eng::Vec3 fallback, const std::string& where,
                   bool allowFlat) {
    const auto& a = v.items();
    bool numbers = !a.empty();
    for (const eng::Json& x : a) numbers = numbers && x.isNumber();
    if (numbers && a.size() == 3) return {coordinate(a[0]), coordinate(a[1]), coordinate(a[2])};
    if (numbers && a.size() == 2 && allowFlat) return {coordinate(a[0]), 0, coordinate(a[1])};
    warn(where + "." + key, allowFlat ? "not [x, z] or [x, y, z]" : "not [x, y, z]");
    return fallback;
  }
  /// A number as a float, cut in double first: a float cast of a number past its range is undefined.
  static float coordinate(const eng::Json& n) {
    return float(std::clamp(n.asNumber(), -double(kFloatLimit), double(kFloatLimit)));
  }
  eng::Color color(const eng::Json& o, const char* key, eng::Color fallback, const std::string& where) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return fallback;
    const std::string& t = v->asString();
    if (!v->isString() || t.size() < 7 || t[0] != '#' || (t.size() != 7 && t.size() != 9)) {
      warn(where + "." + key, "not a colour \"#rrggbb\"");
      return fallback;
    }
    char* end = nullptr;
    unsigned long bits = std::strtoul(t.c_str() + 1, &end, 16);
    if (*end != '\0') {
      warn(where + "." + key, "not a colour \"#rrggbb\"");
      return fallback;
    }
    if (t.size() == 7) bits = (bits << 8) | 0xFF;
    return eng::Color::rgb(int((bits >> 24) & 0xFF), int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF),
                           int(bits & 0xFF));
  }
  eng::Material material(const eng::Json& o, const char* key, eng::Material fallback, const std::string& where) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return fallback;
    std::optional<eng::Material> m = v->isString() ? eng::materialByName(v->asString()) : std::nullopt;
    if (!m) {
      warn(where + "." + key, "not a known material; \"" + std::string(eng::materialName(fallback)) + "\" used");
      return fallback;
    }
    return *m;
  }
  /// A size of three positive numbers; anything else is reported and `fallback` kept, since a
  /// flat or inverted box would give a wall nobody sees or a floor to fall through.
  eng::Vec3 size(const eng::Json& o, const char* key, eng::Vec3 fallback, const std::string& where) {
    std::optional<eng::Json> j = find(o, key);
    if (!j) return fallback;
    eng::Vec3 v = triple(*j, key, fallback, where, /*allowFlat=*/false);
    if (!(v.x > 0 && v.y > 0 && v.z > 0)) {
      warn(where + "." + key, "not a positive size; the default used");
      return fallback;
    }
    const std::string place = where + "." + key;
    return {within(v.x, 0, kMaxSize, place + "[0]"), within(v.y, 0, kMaxSize, place + "[1]"),
            within(v.z, 0, kMaxSize, place + "[2]")};
  }
  /// A height or length above zero and at most kMaxSize.
  float positive(const eng::Json& o, const char* key, float fallback, const std::string& where) {
    float v = num(o, key, fallback, where);
    if (v > 0) return within(v, 0, kMaxSize, where + "." + key);
    warn(where + "." + key, "not above 0; " + trimmed(fallback) + " used");
    return fallback;
  }
  /// A name scripts and tests find the object by: reported when absent, the place used instead.
  std::string name(const eng::Json& o, const std::string& where) {
    if (!o.contains("name")) {
      warn(where + ".name", "missing; \"" + where + "\" used");
      return where;
    }
    return str(o, "name", where, where);
  }
  static std::string trimmed(float v) {
    std::string t = std::to_string(v);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
    return t;
  }

  /// The objects of array `key`, each with its place name ("rooms[3]").
  template <class F>
  void each(const eng::Json& o, const char* key, const std::string& where, F&& f) {
    std::optional<eng::Json> v = find(o, key);
    if (!v) return;
    if (!v->isArray()) {
      warn(where + key, "not a list");
      return;
    }
    for (size_t i = 0; i < v->items().size(); ++i) {
      const eng::Json& item = v->items()[i];
      std::string place = where + key + "[" + std::to_string(i) + "]";
      if (!item.isObject()) {
        warn(place, "not an object; skipped");
        continue;
      }
      f(item, place);
    }
  }
  std::optional<eng::Json> object(const eng::Json& o, const char* key, const std::string& where) {
    std::optional<eng::Json> v = find(o, key);
    if (v && !v->isObject()) {
      warn(where + "." + key, "not an object; ignored");
      return std::nullopt;
    }
    return v;
  }

  LookDef look(const eng::Json& o, const std::string& where) {
    LookDef l;
    l.shirt = color(o, "shirt", l.shirt, where);
    l.legs = color(o, "legs", l.legs, where);
    l.feminine = flag(o, "feminine", l.feminine, where);
    return l;
  }
  BlockDef block(const eng::Json& o, const std::string& where) {
    BlockDef b;
    b.name = str(o, "name", where, where);
    b.at = vec3(o, "at", b.at, where, /*allowFlat=*/true);
    b.size = size(o, "size", b.size, where);
    b.color = color(o, "color", b.color, where);
    b.material = material(o, "material", b.material, where);
    return b;
  }
  PropDef prop(const eng::Json& o, const std::string& where) {
    PropDef p;
    p.name = str(o, "name", "Prop", where);
    p.at = vec3(o, "at", p.at, where, true);
    p.size = size(o, "size", p.size, where);
    p.color = color(o, "color", p.color, where);
    p.sphere = flag(o, "sphere", p.sphere, where);
    return p;
  }
  GuardDef guard(const eng::Json& o, const std::string& where) {
    GuardDef g;
    g.name = str(o, "name", "Guard", where);
    g.at = vec2(o, "at", g.at, where, true);
    g.to = vec2(o, "to", g.at, where);
    g.speed = num(o, "speed", g.speed, where, 0, kMaxSpeed);
    if (std::optional<eng::Json> lk = object(o, "look", where)) g.look = look(*lk, where + ".look");
    return g;
  }

  RoomDef room(const eng::Json& o, const std::string& where) {
    RoomDef r;
    r.name = name(o, where);
    r.label = str(o, "label", r.name, where);
    r.min = vec2(o, "min", r.min, where, true);
    r.max = vec2(o, "max", r.max, where, true);
    if (r.max.x < r.min.x) std::swap(r.max.x, r.min.x);
    if (r.max.y < r.min.y) std::swap(r.max.y, r.min.y);
    r.floor = color(o, "floor", r.floor, where);
    r.wall = color(o, "wall", r.wall, where);
    r.floorMaterial = material(o, "floorMaterial", r.floorMaterial, where);
    r.wallMaterial = material(o, "wallMaterial", r.wallMaterial, where);
    r.trim = color(o, "trim", r.trim, where);
    if (find(o, "dado")) r.dado = color(o, "dado", r.wall, where);
    r.wallHeight = positive(o, "wallHeight", r.wallHeight, where);
    r.openSides = str(o, "open", "", where);
    each(o, "doors", where + ".", [&](const eng::Json& d, const std::string& place) {
      DoorDef door;
      std::string side = str(d, "side", "s", place);
      if (side.size() != 1 || std::string_view("nsew").find(side[0]) == std::string_view::npos) {
        warn(place + ".side", "not one of n, s, e, w; south used");
        side = "s";
      }
      door.side = side[0];
      const bool northSouth = door.side == 'n' || door.side == 's';
      const float length = northSouth ? r.max.x - r.min.x : r.max.y - r.min.y;
      door.at = num(d, "at", length / 2, place);
      door.width = positive(d, "width", door.width, place);
      if (door.width <= 0 || door.at - door.width / 2 < 0 || door.at + door.width / 2 > length) {
        warn(place, "door does not fit its side; put in the middle");
        door.width = std::min(door.width > 0 ? door.width : 2.4f, length);
        door.at = length / 2;
      }
      r.doors.push_back(door);
    });
    each(o, "furniture", where + ".", [&](const eng::Json& b, const std::string& place) {
      r.furniture.push_back(block(b, place));
    });
    return r;
  }

  CutSceneDef cutScene(const eng::Json& o, const std::string& where) {
    CutSceneDef c;
    c.kind = str(o, "kind", c.kind, where);
    static const char* kKinds[] = {"four", "two", "hit", "pick", "throw", "nap", "hand"};
    bool known = false;
    for (const char* k : kKinds) known = known || c.kind == k;
    if (!known) {
      warn(where + ".kind", "unknown cut-scene \"" + c.kind + "\"; two shots used");
      c.kind = "two";
    }
    c.at = vec2(o, "at", c.at, where, true);
    c.yaw = num(o, "yaw", c.yaw, where, -kMaxYaw, kMaxYaw);
    c.caption = str(o, "caption", "", where);
    // Held to its range before the cast to int, which is undefined for numbers past an int.
    c.seconds = int(num(o, "seconds", c.kind == "four" ? 5.0f : 3.0f, where, float(kMinCutSceneSeconds),
                        float(kMaxCutSceneSeconds)));
    if (std::optional<eng::Json> item = object(o, "item", where)) c.item = prop(*item, where + ".item");
    c.knockDown = flag(o, "knockDown", false, where);
    if (std::optional<eng::Json> other = object(o, "other", where)) c.other = look(*other, where + ".other");
    c.standsFor = str(o, "standsFor", "", where);
    return c;
  }

  LevelDef level(const eng::Json& o, const std::string& where) {
    LevelDef l;
    l.label = str(o, "label", "Destination", where);
    l.start = vec2(o, "start", l.start, where, true);
    l.yaw = num(o, "yaw", l.yaw, where, -kMaxYaw, kMaxYaw);
    l.destination = vec2(o, "destination", l.destination, where, true);
    if (std::optional<eng::Json> c = object(o, "character", where)) l.character = look(*c, where + ".character");
    if (std::optional<eng::Json> c = object(o, "car", where)) {
      CarDef car;
      const std::string place = where + ".car";
      car.at = vec2(*c, "at", car.at, place, true);
      car.yaw = num(*c, "yaw", car.yaw, place, -kMaxYaw, kMaxYaw);
      car.carPoint = vec2(*c, "carPoint", car.at, place, true);
      if (c->contains("playerPoint")) car.playerPoint = vec2(*c, "playerPoint", car.at, place);
      l.car = car;
    }
    each(o, "walkers", where + ".", [&](const eng::Json& w, const std::string& place) {
      WalkerDef d;
      d.name = str(w, "name", "Walker", place);
      d.a = vec2(w, "a", d.a, place, true);
      d.b = vec2(w, "b", d.b, place, true);
      d.speed = num(w, "speed", d.speed, place, 0, kMaxSpeed);
      if (std::optional<eng::Json> lk = object(w, "look", place)) d.look = look(*lk, place + ".look");
      l.walkers.push_back(d);
    });
    each(o, "guards", where + ".", [&](const eng::Json& g, const std::string& place) {
      l.guards.push_back(guard(g, place));
    });
    if (std::optional<eng::Json> c = object(o, "chaser", where)) l.chaser = guard(*c, where + ".chaser");
    each(o, "props", where + ".", [&](const eng::Json& p, const std::string& place) {
      l.props.push_back(prop(p, place));
    });
    if (std::optional<eng::Json> c = object(o, "cutScene", where)) {
      l.cutScene = cutScene(*c, where + ".cutScene");
      std::string& who = l.cutScene->standsFor;
      const bool found = who.empty() || std::ranges::any_of(l.walkers, [&](const WalkerDef& w) { return w.name == who; }) ||
                         std::ranges::any_of(l.guards, [&](const GuardDef& g) { return g.name == who; });
      if (!found) {
        warn(where + ".cutScene.standsFor", "no walker or guard \"" + who + "\" in this level; ignored");
        who.clear();
      }
    }
    return l;
  }

 private:
  std::vector<std::string>& warnings_;
};

}  // namespace

std::optional<CampusData> parseCampusData(std::string_view json, std::vector<std::string>& warnings,
                                          std::string& error) {
  eng::JsonParseResult parsed = eng::Json::parse(json);
  if (!parsed.ok()) {
    error = parsed.error;
    return std::nullopt;
  }
  const eng::Json* doc = &parsed.value;
  if (!doc->isObject()) {
    error = "the campus is not a JSON object";
    return std::nullopt;
  }
  Reader r(warnings);
  CampusData c;
  const std::string top = "campus";
  c.groundHalf = r.num(*doc, "groundHalf", c.groundHalf, top, kMinGroundHalf, kMaxGroundHalf);
  c.ground = r.color(*doc, "ground", c.ground, top);
  c.groundMaterial = r.material(*doc, "groundMaterial", c.groundMaterial, top);
  c.defaultStart = r.vec2(*doc, "defaultStart", c.defaultStart, top);
  c.schoolBag = r.vec3(*doc, "schoolBag", c.schoolBag, top, true);
  r.each(*doc, "walls", "", [&](const eng::Json& o, const std::string& place) {
    WallDef w;
    w.name = r.str(o, "name", place, place);
    w.from = r.vec2(o, "from", w.from, place, true);
    w.to = r.vec2(o, "to", w.to, place, true);
    w.height = r.positive(o, "height", w.height, place);
    w.color = r.color(o, "color", w.color, place);
    w.material = r.material(o, "material", w.material, place);
    c.walls.push_back(w);
  });
  r.each(*doc, "paint", "", [&](const eng::Json& o, const std::string& place) {
    PaintDef p;
    p.name = r.str(o, "name", place, place);
    p.min = r.vec2(o, "min", p.min, place, true);
    p.max = r.vec2(o, "max", p.max, place, true);
    p.color = r.color(o, "color", p.color, place);
    p.material = r.material(o, "material", p.material, place);
    c.paint.push_back(p);
  });
  r.each(*doc, "rooms", "", [&](const eng::Json& o, const std::string& place) {
    RoomDef room = r.room(o, place);
    // Walls around no floor would only be a post in the way.
    if (room.max.x - room.min.x <= 0 || room.max.y - room.min.y <= 0) {
      r.warn(place, "has no floor (min and max meet); skipped");
      return;
    }
    c.rooms.push_back(std::move(room));
  });
  r.each(*doc, "blocks", "", [&](const eng::Json& o, const std::string& place) { c.blocks.push_back(r.block(o, place)); });
  r.each(*doc, "signs", "", [&](const eng::Json& o, const std::string& place) {
    SignDef s;
    s.name = r.str(o, "name", place, place);
    s.text = r.str(o, "text", "", place);
    s.at = r.vec3(o, "at", s.at, place);
    s.yaw = r.num(o, "yaw", s.yaw, place, -kMaxYaw, kMaxYaw);
    s.height = r.positive(o, "height", s.height, place);
    c.signs.push_back(s);
  });
  std::vector<RoomArea> areas;
  for (const RoomDef& room : c.rooms) areas.push_back({room.name, room.min, room.max});
  c.dressing = parseDressing(*doc, areas, warnings);
  r.each(*doc, "levels", "", [&](const eng::Json& o, const std::string& place) { c.levels.push_back(r.level(o, place)); });
  // A point off the ground square cannot be walked to, so such a level could never be completed.
  const auto offGround = [&](eng::Vec2 p) { return std::abs(p.x) > c.groundHalf || std::abs(p.y) > c.groundHalf; };
  for (size_t i = 0; i < c.levels.size(); ++i) {
    const std::string place = "levels[" + std::to_string(i) + "]";
    if (offGround(c.levels[i].start)) r.warn(place + ".start", "off the ground");
    if (offGround(c.levels[i].destination)) r.warn(place + ".destination", "off the ground");
  }
  if (c.levels.size() != kLevelCount) {
    error = "the campus has " + std::to_string(c.levels.size()) + " levels; the game needs " +
            std::to_string(kLevelCount);
    return std::nullopt;
  }
  return c;
}

std::optional<CampusData> loadCampusData(const std::string& path, std::vector<std::string>& warnings,
                                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::optional<CampusData> c = parseCampusData(text.str(), warnings, error);
  if (!c) error = path + ": " + error;
  return c;
}

std::string defaultCampusPath() {
  return eng::assetPath("campus.json");
}

}  // namespace game::campus
