#pragma once
// The campus between missions: a football game on the sports ground, students
// chatting in groups around the yard and the clerk at the admission desk (a form for
// the player coming to enrol), part of the environment in every level.
namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace game::campus {

struct CampusData;

/// The admission desk's clerk, by name: the level that ends at the desk acts out the hand-over with them.
inline constexpr const char* kDeskClerk = "AdmissionClerk";

/// Adds the life to `environment`; the football needs a paint strip named "SportsGround".
void addCampusLife(eng::Engine& e, eng::Object& environment, const CampusData& data);

}  // namespace game::campus
