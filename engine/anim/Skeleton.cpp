/*
 * Turns a tree of bones and a pose into the rigid transforms that carry a mesh from rest into that
 * pose. finish() must run once the bones are set, because skinTransforms() reads the rest joints
 * it adds up; makeHumanSkeleton() calls it itself. For a pose, jointTransforms() runs first and
 * its output goes into skinTransforms(). Offsets accumulate in index order, which is why parents
 * precede children.
 */
#include "engine/anim/Skeleton.h"

#include <cassert>

namespace eng::anim {

int Skeleton::boneIndex(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return int(i);
  return -1;
}

void Skeleton::finish() {
  restJoints.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const Bone& b = bones[i];
    assert(b.parent < int(i) && "Skeleton: a bone's parent must come before it");
    // At the default proportions the hips rest at 0.50 * 1.7 = 0.85 m and the spine adds 0.075 *
    // 1.7 = 0.1275 m, giving 0.9775 m.
    restJoints[i] = b.parent < 0 ? b.offset : restJoints[size_t(b.parent)] + b.offset;
  }
}

void jointTransforms(const Skeleton& skeleton, const Pose& pose, std::vector<RigidTransform>& out) {
  const size_t n = skeleton.bones.size();
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Bone& b = skeleton.bones[i];
    // A pose shorter than the skeleton, even an empty one, leaves the remaining bones at rest.
    const Quat r = i < pose.local.size() ? pose.local[i] : Quat{};
    if (b.parent < 0) {
      out[i] = {r, b.offset + pose.rootOffset};
    } else {
      const RigidTransform& p = out[size_t(b.parent)];
      // Normalizing at each joint keeps rounding from building up along a chain. A bone's own turn
      // does not move its joint, only those below it.
      out[i] = {(p.rotation * r).normalized(), p.apply(b.offset)};
    }
  }
}

// Needs a rest joint for each entry of `joints`. A joint that neither turned nor moved gets a zero
// translation, so its vertices stay put.
void skinTransforms(const Skeleton& skeleton, const std::vector<RigidTransform>& joints,
                    std::vector<RigidTransform>& out) {
  out.resize(joints.size());
  for (size_t i = 0; i < joints.size(); ++i)
    out[i] = {joints[i].rotation, joints[i].position - joints[i].rotation * skeleton.restJoints[i]};
}

Skeleton makeHumanSkeleton(const HumanProportions& p) {
  const float H = p.height;
  auto v = [H](float x, float y, float z) { return Vec3{x * H, y * H, z * H}; };
  Skeleton s;
  s.bones.resize(kHumanBoneCount);
  auto set = [&](HumanBone b, const char* name, int parent, Vec3 offset) { s.bones[b] = {name, parent, offset}; };
  set(kHips, "Hips", -1, v(0, p.hipY, 0));
  set(kSpine, "Spine", kHips, v(0, p.spineY - p.hipY, 0));
  set(kChest, "Chest", kSpine, v(0, p.chestY - p.spineY, 0));
  set(kNeck, "Neck", kChest, v(0, p.neckY - p.chestY, 0));
  set(kHead, "Head", kNeck, v(0, p.headY - p.neckY, 0));
  for (int side : {-1, 1}) {
    const bool left = side < 0;
    set(left ? kUpperArmL : kUpperArmR, left ? "UpperArmL" : "UpperArmR", kChest,
        v(side * p.shoulderX, p.shoulderY - p.chestY, 0));
    set(left ? kForearmL : kForearmR, left ? "ForearmL" : "ForearmR", left ? kUpperArmL : kUpperArmR,
        v(side * 0.012f, p.elbowY - p.shoulderY, -0.004f));
    set(left ? kHandL : kHandR, left ? "HandL" : "HandR", left ? kForearmL : kForearmR,
        v(side * 0.008f, p.wristY - p.elbowY, 0.006f));
    set(left ? kThighL : kThighR, left ? "ThighL" : "ThighR", kHips, v(side * p.hipX, p.hipJointY - p.hipY, 0));
    set(left ? kShinL : kShinR, left ? "ShinL" : "ShinR", left ? kThighL : kThighR, v(0, p.kneeY - p.hipJointY, 0));
    set(left ? kFootL : kFootR, left ? "FootL" : "FootR", left ? kShinL : kShinR, v(0, p.ankleY - p.kneeY, 0));
  }
  s.finish();
  return s;
}

}  // namespace eng::anim
