#pragma once
// Builds the campus (ground, fence, rooms with doors and signs, furniture,
// paint) from its data as static, sign-posted scene objects.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace game::campus {

struct CampusData;
struct RoomDef;

/// A sign of a room: where it hangs (world, metres), the way it faces and what it says.
struct RoomSign {
  eng::Vec3 at;
  std::string text;
  /// Degrees about +Y: the sign reads from outside the room.
  float yaw = 180;
};

/// The signs `buildCampusEnvironment` hangs for room `r`: one on the wall over each door, or one
/// on the middle of the south wall for a room without doors.
std::vector<RoomSign> roomSigns(const RoomDef& r);

/// The environment object "Environment" with the sun and everything of `data` except the levels.
/// Walls, furniture and the yard's pieces are static and solid where a character meets them
/// (see CampusKit); floors, paint and trims are drawn only.
eng::Object& buildCampusEnvironment(eng::Engine& e, const CampusData& data);

}  // namespace game::campus
