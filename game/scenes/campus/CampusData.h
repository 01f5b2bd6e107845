#pragma once
// The campus and its levels as data (assets/campus.json): what the gameplay
// scene builder assembles. Positions are metres on the ground plane; a 2-vector
// is (x, z), a 3-vector (x, y, z). The keys and their defaults are documented at
// the loader, loadCampusData() in CampusData.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Visual.h"
#include "game/scenes/campus/CampusFurniture.h"

namespace game::campus {

// Ranges of the campus's numbers. A value outside its range is reported with its place and
// clamped: a campus far larger than the fence asks the navigation mesh for more tiles than a
// phone has memory, and a cut-scene of years never hands back to the player.
/// Metres from the campus centre along any axis, for every position.
constexpr float kMaxCoordinate = 300;
/// Half width of the ground square, metres.
constexpr float kMinGroundHalf = 10;
constexpr float kMaxGroundHalf = kMaxCoordinate;
/// Sizes, heights and widths, metres (above 0).
constexpr float kMaxSize = 100;
/// Walking speeds, m/s.
constexpr float kMaxSpeed = 10;
/// Headings, degrees.
constexpr float kMaxYaw = 360;
/// Cut-scene length, scaled seconds.
constexpr int kMinCutSceneSeconds = 1;
constexpr int kMaxCutSceneSeconds = 60;

/// A gap in one side of a room, with the room's sign over it.
struct DoorDef {
  /// 'n', 's', 'e' or 'w': the side of the room.
  char side = 's';
  /// Metres from the side's west (north/south sides) or south (east/west sides) end to the door's middle.
  float at = 0;
  float width = 2.4f;
};

/// A solid block (furniture, a wall piece, a goal post); static, blocks walking and the camera.
struct BlockDef {
  std::string name;
  /// Centre of the footprint (x, z) and the height of its base above the floor.
  eng::Vec3 at;
  eng::Vec3 size{1, 1, 1};
  eng::Color color = eng::Color::rgb(150, 120, 90);
  eng::Material material = eng::Material::Plain;
};

/// A walled rectangle with a coloured floor, doors and a sign at each door.
struct RoomDef {
  std::string name;
  /// The text on its signs.
  std::string label;
  eng::Vec2 min, max;
  eng::Color floor = eng::Color::rgb(200, 200, 200);
  eng::Color wall = eng::Color::rgb(220, 210, 190);
  eng::Material floorMaterial = eng::Material::FloorTiles;
  eng::Material wallMaterial = eng::Material::Plaster;
  /// The painted band under the roof edge outside, where the block faces the yard.
  eng::Color trim = eng::Color::rgb(31, 92, 95);
  /// Paint on the lower metre of the walls inside; none leaves them plain.
  std::optional<eng::Color> dado;
  float wallHeight = 3;
  /// Sides left without a wall (a neighbour's wall closes them), as in "ew".
  std::string openSides;
  std::vector<DoorDef> doors;
  std::vector<BlockDef> furniture;
};

/// A straight wall from `from` to `to` (x, z).
struct WallDef {
  std::string name;
  eng::Vec2 from, to;
  float height = 3;
  eng::Color color = eng::Color::rgb(170, 150, 130);
  eng::Material material = eng::Material::Brick;
};

/// A painted strip on the ground: a path or a marked area.
struct PaintDef {
  std::string name;
  eng::Vec2 min, max;
  eng::Color color = eng::Color::rgb(150, 150, 150);
  eng::Material material = eng::Material::Concrete;
};

/// A free-standing sign.
struct SignDef {
  std::string name;
  std::string text;
  eng::Vec3 at;
  /// Degrees about +Y; 180 faces south, where the camera looks from.
  float yaw = 180;
  float height = 0.6f;
};

struct LookDef {
  eng::Color shirt = eng::Color::rgb(40, 90, 200);
  eng::Color legs = eng::Color::rgb(40, 40, 60);
  bool feminine = false;
  bool operator==(const LookDef&) const = default;
};

/// Somebody who walks back and forth between two points.
struct WalkerDef {
  std::string name;
  eng::Vec2 a, b;
  float speed = 1.4f;
  LookDef look;
};

/// A guard who walks once from `at` to `to` (somebody who only stands there when they are equal).
struct GuardDef {
  std::string name;
  eng::Vec2 at, to;
  float speed = 1.2f;
  /// Clothes; a guard's dark uniform when absent.
  std::optional<LookDef> look;
};

/// A prop of the level: shown while it runs.
struct PropDef {
  std::string name;
  eng::Vec3 at;
  eng::Vec3 size{0.4f, 0.4f, 0.4f};
  eng::Color color = eng::Color::rgb(240, 240, 240);
  bool sphere = false;
};

/// The car of a level: where it waits, where the player gets in, and where it hands back.
struct CarDef {
  eng::Vec2 at;
  float yaw = 0;
  eng::Vec2 carPoint;
  std::optional<eng::Vec2> playerPoint;
};

/// How a level ends when its destination is reached.
struct CutSceneDef {
  /// "four" (four shots), "two" (two shots), "hit" (a punch passes `item` from the other one to the
  /// actor, or knocks the other one down), "pick" (the actor picks `item` up), "throw" (the actor
  /// throws `item` at the other one), "nap" (the actor lies down on `bed`), "hand" (the other one,
  /// across a desk, hands `item` over to the actor).
  std::string kind = "two";
  /// Where the action happens (x, z) and the way the actor faces, degrees.
  eng::Vec2 at;
  float yaw = 0;
  std::string caption;
  /// Scaled seconds from the start of the cut-scene to the level-complete dialog.
  int seconds = 3;
  PropDef item;
  bool knockDown = false;
  LookDef other;
  /// The level's walker or guard the scene's other person acts for: out of the level while the
  /// scene plays, so they are not seen twice. Empty: the other person is nobody of the level's.
  std::string standsFor;
};

struct LevelDef {
  /// Shown over the destination.
  std::string label;
  eng::Vec2 start;
  float yaw = 0;
  eng::Vec2 destination;
  /// The level's own player character (required from level 11 on).
  std::optional<LookDef> character;
  std::optional<CarDef> car;
  std::vector<WalkerDef> walkers;
  std::vector<GuardDef> guards;
  std::optional<GuardDef> chaser;
  std::vector<PropDef> props;
  std::optional<CutSceneDef> cutScene;
};

struct CampusData {
  /// Half width of the ground square, metres.
  float groundHalf = 75;
  eng::Color ground = eng::Color::rgb(110, 160, 90);
  eng::Material groundMaterial = eng::Material::Grass;
  eng::Vec2 defaultStart;
  eng::Vec3 schoolBag;
  std::vector<WallDef> walls;
  std::vector<PaintDef> paint;
  std::vector<RoomDef> rooms;
  std::vector<BlockDef> blocks;
  std::vector<SignDef> signs;
  std::vector<LevelDef> levels;
  /// Furniture sets, the rooms' furniture and the yard's pieces (CampusFurniture.h).
  DressingDef dressing;
};

/// Reads the campus from JSON text. Bad content (a wrong type, a missing required key) gives a
/// warning line in `warnings` naming the place and the default is used; only text that is not JSON
/// at all, or a campus without exactly 20 levels, fails with `error`.
[[nodiscard]] std::optional<CampusData> parseCampusData(std::string_view json, std::vector<std::string>& warnings,
                                                        std::string& error);

/// Reads `path` as parseCampusData() does; fails with `error` when the file cannot be read.
[[nodiscard]] std::optional<CampusData> loadCampusData(const std::string& path, std::vector<std::string>& warnings,
                                                       std::string& error);

/// Where the game's campus file lives: campus.json in the game's data folder (see eng::assetPath).
std::string defaultCampusPath();

}  // namespace game::campus
