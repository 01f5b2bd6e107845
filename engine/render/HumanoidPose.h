#pragma once
// Poses the procedural person of a Humanoid: head, hair, torso, arms, hands and
// legs as boxes, capsules and spheres in the character's own space (origin at the
// feet, facing +Z). Pure arithmetic, so posing is tested without a GPU.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Visual.h"

namespace eng {
class Animator;
}

namespace eng::render {

/// What the animation asks of the body this frame.
struct PoseInput {
  /// Walk cycle amplitude, 0 standing to 1 full stride.
  float walk = 0;
  /// Walk cycle angle, radians.
  float phase = 0;
  /// Right-arm strike, 0 rest to 1 fully extended.
  float punch = 0;
};

struct BodyPart {
  MeshShape shape = MeshShape::Box;
  /// Centre, character space, metres.
  Vec3 center;
  Quat rotation;
  /// Full extents as for MeshRenderer::size.
  Vec3 size;
  Color color;
};

/// Stride frequency of the walk cycle, cycles per second.
inline constexpr float kWalkCyclesPerSecond = 1.6f;

/// Reads the pose from an Animator (null: standing): "Speed" or "speed" sets the stride
/// (values above 1, such as metres per second, give a full stride), the state "ElbowPunch"
/// strikes over its normalised time. `timeSeconds` drives the cycle; `seed` staggers crowds.
PoseInput poseFromAnimator(const Animator* animator, double timeSeconds, unsigned seed);

/// Appends the parts of `humanoid` in `pose` to `out` (about 14 parts).
void poseHumanoid(const Humanoid& humanoid, const PoseInput& pose, std::vector<BodyPart>& out);

}  // namespace eng::render
