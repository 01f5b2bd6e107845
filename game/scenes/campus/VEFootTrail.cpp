#include "game/scenes/campus/VEFootTrail.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"

namespace {
// A marker is a flat chevron on the ground pointing the way: it lies just above the floor
// paint and the rugs so it never fights them for depth, and low enough to walk over.
constexpr float kMarkerHeight = 0.05f;
constexpr float kArmLength = 0.56f, kArmWidth = 0.18f, kArmThickness = 0.04f;
// Half the angle between the arms, degrees: wide enough to read as an arrow from behind.
constexpr float kArmSpread = 38;
// The first marker stands this far from the start, so it is not under the player's feet.
constexpr float kFirstMarker = 1.5f;

void arm(eng::Engine& e, eng::Object& marker, const char* name, float side, eng::Color color, float scale) {
  // Each arm runs back from the tip at (0, 0, +L/2), turned out to its side.
  const float a = kArmSpread * eng::kDegToRad, length = kArmLength * scale;
  eng::Object& o = e.createObject(marker.name() + name, &marker);
  o.setLocalPosition({side * std::sin(a) * length / 2, 0, length / 2 - std::cos(a) * length / 2});
  o.setLocalRotation(eng::Quat::euler(0, -side * kArmSpread, 0));
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.size = {kArmWidth * scale, kArmThickness, length};
  r.color = color;
  r.castShadows = false;
}
}  // namespace

void VEFootTrail::start() {
  std::vector<eng::Vec3> route;
  if (eng::NavSystem* nav = engine().system<eng::NavSystem>(); !nav || !nav->findPath(from, to, route))
    route = {from, to};
  float carried = spacing - kFirstMarker;  // distance walked since the last marker
  for (size_t i = 1; i < route.size(); ++i) {
    const eng::Vec3 a = route[i - 1], b = route[i];
    const float length = eng::distance(a, b);
    if (length < 1e-4f) continue;
    const float yaw = std::atan2(b.x - a.x, b.z - a.z) * eng::kRadToDeg;
    float along = spacing - carried;
    for (; along <= length; along += spacing) {
      eng::Object& m = engine().createObject("Marker_" + std::to_string(markers_++), &object());
      m.setPosition(eng::lerp(a, b, along / length) + eng::Vec3(0, kMarkerHeight, 0));
      m.setRotation(eng::Quat::euler(0, yaw, 0));
      arm(engine(), m, "_ArmL", -1, color, markerScale);
      arm(engine(), m, "_ArmR", 1, color, markerScale);
    }
    carried = length - (along - spacing);
  }
}
