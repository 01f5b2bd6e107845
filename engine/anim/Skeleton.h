#pragma once
// Bones, poses and the transforms between them. A skeleton is a tree of joints
// with rest positions in model space (feet at the origin, facing +Z); a pose
// turns each bone about its joint and may move the root. No scale anywhere, so
// a bone's transform is a rotation and a translation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng::anim {

/// Rotation then translation: p' = rotation * p + position.
struct RigidTransform {
  Quat rotation;
  Vec3 position;
  Vec3 apply(Vec3 p) const { return rotation * p + position; }
  RigidTransform operator*(const RigidTransform& child) const {
    return {(rotation * child.rotation).normalized(), rotation * child.position + position};
  }
};

struct Bone {
  std::string name;
  /// Index of the parent bone, -1 for the root; parents come before their children.
  int parent = -1;
  /// Rest position of the joint relative to the parent's joint, metres.
  Vec3 offset;
};

struct Skeleton {
  std::vector<Bone> bones;
  /// Rest joint positions in model space, filled by finish().
  std::vector<Vec3> restJoints;

  /// Index of the bone named `name`, -1 if there is none.
  int boneIndex(std::string_view name) const;
  /// Computes restJoints; call after the bones are set.
  void finish();
  size_t size() const { return bones.size(); }
};

/// Local rotation of every bone (identity: rest) and a move of the root, metres.
struct Pose {
  std::vector<Quat> local;
  Vec3 rootOffset;
  void reset(size_t bones) {
    local.assign(bones, Quat{});
    rootOffset = {};
  }
};

/// Model-space transform of each joint in `pose`.
void jointTransforms(const Skeleton& skeleton, const Pose& pose, std::vector<RigidTransform>& out);

/// What moves the mesh from rest into the pose: per bone, v -> rotation * (v - restJoint) + joint.
void skinTransforms(const Skeleton& skeleton, const std::vector<RigidTransform>& joints,
                    std::vector<RigidTransform>& out);

/// The person's bones, in this order; L is the character's own left (-X).
enum HumanBone : uint8_t {
  kHips, kSpine, kChest, kNeck, kHead,
  kUpperArmL, kForearmL, kHandL, kUpperArmR, kForearmR, kHandR,
  kThighL, kShinL, kFootL, kThighR, kShinR, kFootR,
  kHumanBoneCount
};

/// Joint heights and widths of a person of `height` metres, as fractions of the height.
/// Heads are about a sixth of the height, as the game's people are drawn.
struct HumanProportions {
  float height = 1.7f;
  float hipY = 0.50f, spineY = 0.575f, chestY = 0.66f, neckY = 0.775f, headY = 0.83f;
  float shoulderX = 0.165f, shoulderY = 0.755f, elbowY = 0.595f, wristY = 0.46f;
  float hipX = 0.072f, hipJointY = 0.475f, kneeY = 0.265f, ankleY = 0.045f;
};

/// The 17-bone skeleton of a person, arms hanging at the sides in its rest pose.
Skeleton makeHumanSkeleton(const HumanProportions& p);

}  // namespace eng::anim
