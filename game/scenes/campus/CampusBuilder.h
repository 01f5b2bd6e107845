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

/// A sign of a room: where it hangs (world, metres) and what it says.
struct RoomSign {
  eng::Vec3 at;
  std::string text;
};

/// The signs `buildCampusEnvironment` hangs for room `r`: one over each door, or one over the
/// middle of the south side for a room without doors.
std::vector<RoomSign> roomSigns(const RoomDef& r);

/// The environment object "Environment" with the sun and everything of `data` except the levels.
/// Walls and furniture are static boxes on the wall layer; floors and paint are drawn only.
eng::Object& buildCampusEnvironment(eng::Engine& e, const CampusData& data);

}  // namespace game::campus
