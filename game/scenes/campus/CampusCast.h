#pragma once
// Dresses the campus's people by what they do once the levels are built: guards who
// walk or chase, students who stroll, the player characters and their stand-ins in
// the cut-scenes. The cut-scenes' other people are dressed by their scenes.
namespace eng {
class Engine;
}

namespace game::campus {

void castCampusPeople(eng::Engine& e);

}  // namespace game::campus
