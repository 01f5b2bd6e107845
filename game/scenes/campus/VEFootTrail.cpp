#include "game/scenes/campus/VEFootTrail.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"

namespace {
// Markers float this high, metres: above the floor paint, below the knees.
constexpr float kMarkerHeight = 0.35f;
constexpr float kMarkerSize = 0.3f;
// The first marker stands this far from the start, so it is not under the player's feet.
constexpr float kFirstMarker = 1.5f;
}  // namespace

void VEFootTrail::start() {
  std::vector<eng::Vec3> route;
  if (eng::NavSystem* nav = engine().system<eng::NavSystem>(); !nav || !nav->findPath(from, to, route))
    route = {from, to};
  float carried = spacing - kFirstMarker;  // distance walked since the last marker
  for (size_t i = 1; i < route.size(); ++i) {
    const eng::Vec3 a = route[i - 1], b = route[i];
    const float length = eng::distance(a, b);
    float along = spacing - carried;
    for (; along <= length; along += spacing) {
      eng::Object& m = engine().createObject("Marker_" + std::to_string(markers_++), &object());
      m.setPosition(eng::lerp(a, b, along / length) + eng::Vec3(0, kMarkerHeight, 0));
      auto& r = m.addComponent<eng::MeshRenderer>();
      r.shape = eng::MeshShape::Sphere;
      r.size = {kMarkerSize, kMarkerSize, kMarkerSize};
      r.color = color;
      r.castShadows = false;
    }
    carried = length - (along - spacing);
  }
}
