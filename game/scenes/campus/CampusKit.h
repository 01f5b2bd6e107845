#pragma once
// The few calls every campus model is made of: a static group turned on the ground,
// drawn parts on it, and the solid footprint the character and the navigation mesh meet.
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Visual.h"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace game::campus {

/// Builds onto one engine. Parts are static (the renderer merges them) and carry their material.
class Kit {
 public:
  explicit Kit(eng::Engine& e) : engine(e) {}

  /// An empty object at `at` (world or parent space) turned `yaw` degrees about +Y.
  eng::Object& group(eng::Object& parent, std::string name, eng::Vec3 at, float yaw = 0);

  /// A drawn part of `o`: `centre` and full `size` in the object's space.
  eng::MeshRenderer& part(eng::Object& o, eng::MeshShape shape, eng::Vec3 centre, eng::Vec3 size, eng::Color color,
                          eng::Material material, bool shadows = true);
  eng::MeshRenderer& box(eng::Object& o, eng::Vec3 centre, eng::Vec3 size, eng::Color color, eng::Material material,
                         bool shadows = true) {
    return part(o, eng::MeshShape::Box, centre, size, color, material, shadows);
  }
  /// A box standing on y = `base`: `at` is its footprint centre (x, z).
  eng::MeshRenderer& block(eng::Object& o, eng::Vec2 at, float base, eng::Vec3 size, eng::Color color,
                           eng::Material material) {
    return box(o, {at.x, base + size.y / 2, at.y}, size, color, material);
  }
  /// A big box with its top edges chamfered, so the sun draws a highlight along them instead of
  /// a hard corner.
  void chamferedBox(eng::Object& o, eng::Vec3 centre, eng::Vec3 size, eng::Color color, eng::Material material,
                    float chamfer = 0.04f);

  /// What the character bumps into: a box collider on `o` (its space), on the wall layer when
  /// it is tall enough to hide the character from the camera, on the default layer otherwise.
  void solid(eng::Object& o, eng::Vec3 centre, eng::Vec3 size);
  /// A separate solid child of `o`, for a second collider on the same model.
  void solidChild(eng::Object& o, const std::string& name, eng::Vec3 centre, eng::Vec3 size);

  eng::Engine& engine;
};

/// `c` made lighter (f > 0) or darker (f < 0) by the fraction |f|, alpha kept.
eng::Color shade(eng::Color c, float f);
/// A colour of the palette `palette` chosen by `seed`, so repeated models vary without noise.
eng::Color pick(const eng::Color* palette, int count, unsigned seed);
/// A small, well-spread hash of `seed` and `salt`.
unsigned scramble(unsigned seed, unsigned salt);

}  // namespace game::campus
