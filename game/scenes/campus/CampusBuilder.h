#pragma once
// Builds the campus (ground, fence, rooms with doors and signs, furniture,
// paint) from its data as static, sign-posted scene objects.
namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace game::campus {

struct CampusData;

/// The environment object "Environment" with the sun and everything of `data` except the levels.
/// Walls and furniture are static boxes on the wall layer; floors and paint are drawn only.
eng::Object& buildCampusEnvironment(eng::Engine& e, const CampusData& data);

}  // namespace game::campus
