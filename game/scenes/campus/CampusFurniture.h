#pragma once
// Furniture and the yard's pieces as data: each piece is a kind of model (a desk, a tree,
// a parked car) placed and turned on the ground, sized, coloured and given a material.
// Rooms take a furniture set by their type and change it piece by piece; the yard is a
// list of pieces in world coordinates. The keys are documented at parseDressing().
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Visual.h"

namespace eng {
class Json;
class Object;
}  // namespace eng

namespace game::campus {

class Kit;

/// One placed model.
struct PieceDef {
  /// A kind pieceKindNames() lists.
  std::string kind;
  std::string name;
  /// World position of the footprint centre and the height of its base (room pieces are
  /// written from their room's south-west corner and moved into the world by the loader).
  eng::Vec3 at;
  /// Degrees about +Y; 0 faces +Z (north).
  float yaw = 0;
  /// Width (x), height, depth (z) before the turn; the kind's own when the data gives none.
  eng::Vec3 size;
  eng::Color color;
  eng::Material material = eng::Material::Plain;
  /// Writing on the piece (a blackboard, a notice), where the kind shows any.
  std::string text;
  /// Varies the shapes and colours of models that are grown rather than made (trees, books).
  unsigned seed = 0;
};

/// A room's furniture: a set by name, pieces added or replaced (by name) and pieces removed.
struct RoomFurnitureDef {
  std::string set;
  std::vector<PieceDef> add;
  std::vector<std::string> remove;
};

struct DressingDef {
  /// Named sets of pieces, positions from a room's south-west corner.
  std::map<std::string, std::vector<PieceDef>> sets;
  /// Each room's furniture in world coordinates, rows and overrides resolved, by room name.
  std::map<std::string, std::vector<PieceDef>> rooms;
  /// The yard, world coordinates.
  std::vector<PieceDef> outdoors;
};

/// The rectangle of a room, for placing its furniture.
struct RoomArea {
  std::string name;
  eng::Vec2 min, max;
};

/// Reads "furnitureSets", "roomFurniture" and "outdoors" of the campus document. Bad values are
/// reported in `warnings` with their place ("roomFurniture.Library.add[2].size") and clamped or
/// defaulted; a piece of an unknown kind is reported and skipped.
DressingDef parseDressing(const eng::Json& doc, const std::vector<RoomArea>& rooms, std::vector<std::string>& warnings);

/// The kinds of piece there are, in a stable order.
std::vector<std::string> pieceKindNames();

/// Builds piece `p` under `parent`: its models' parts and its colliders.
eng::Object& buildPiece(Kit& kit, eng::Object& parent, const PieceDef& p);

}  // namespace game::campus
