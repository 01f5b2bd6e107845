#pragma once
// What stands between the on-foot camera and the player besides the physics solids: people
// (upright capsules round each Humanoid) and the crowns of trees (ViewBlocker), with the one
// piece of geometry both need, where a line of sight first enters an upright capsule.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {
class Engine;
class Humanoid;
}  // namespace eng

namespace game {

/// An upright capsule: the segment from `base` up by `height` metres, swollen by `radius`.
struct UprightCapsule {
  eng::Vec3 base;
  float height = 0;
  float radius = 0;
};

/// The share (0..1) of the way from `from` to `to` at which the line first enters `c`; 0 when
/// `from` is inside it, -1 when the line never enters it.
float capsuleEntry(eng::Vec3 from, eng::Vec3 to, const UprightCapsule& c);

/// The capsule a person takes up, widened by `pad` metres.
UprightCapsule personCapsule(const eng::Humanoid& person, float pad = 0);

}  // namespace game

/// Something that hides the player from the camera without being a solid to walk into (a tree's
/// crown): the on-foot camera comes in front of it, as it does for walls.
class ViewBlocker : public eng::Component {
 public:
  /// Centre of the capsule's lower end in the object's space, metres, and its height and radius.
  eng::Vec3 base;
  float height = 0;
  float radius = 1;

  /// The capsule in the world (the object's position added; trees do not tilt).
  game::UprightCapsule capsule() const;

  const void* registryTag() const override { return &eng::RegistryTag<ViewBlocker>::tag; }
};
