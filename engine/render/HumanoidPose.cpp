#include "engine/render/HumanoidPose.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace eng::render {

namespace {

constexpr Color kEyeColor = Color::rgb(25, 25, 30);
/// Leg swing at full stride, degrees either side (beyond ~40 the feet visibly skate).
constexpr float kLegSwingDegrees = 28;
constexpr float kArmSwingDegrees = 24;

/// A limb hanging from `joint`, turned by `rotation` about that joint.
BodyPart limb(MeshShape shape, Vec3 joint, Quat rotation, float length, float diameter, Color color) {
  return {shape, joint + rotation * Vec3{0, -length * 0.5f, 0}, rotation, {diameter, length, diameter}, color};
}

}  // namespace

PoseInput poseFromAnimator(const Animator* animator, double timeSeconds, unsigned seed) {
  PoseInput pose;
  // Each character gets its own offset into the cycle so a crowd does not march in step.
  double offset = double(seed % 997u) / 997.0;
  pose.phase = float(std::fmod(timeSeconds * kWalkCyclesPerSecond + offset, 1.0) * 2.0 * kPi);
  if (!animator) return pose;
  float speed = std::max(std::fabs(animator->getFloat("Speed")), std::fabs(animator->getFloat("speed")));
  pose.walk = clamp01(speed);
  if (animator->currentStateName() == "ElbowPunch") {
    float t = animator->currentStateNormalizedTime();
    t = t - std::floor(t);
    pose.punch = std::sin(kPi * clamp01(t));
  }
  return pose;
}

void poseHumanoid(const Humanoid& h, const PoseInput& pose, std::vector<BodyPart>& out) {
  const float H = std::max(0.1f, h.heightMeters);
  const float swing = std::sin(pose.phase);
  const float bob = pose.walk * 0.015f * H * std::fabs(std::cos(pose.phase));
  const Vec3 right = Vec3::right();

  // Legs: a positive turn about +X swings the foot backwards, so forward is negative.
  const float hipY = 0.50f * H + bob, legLength = 0.49f * H, legDiameter = 0.11f * H;
  for (int side : {-1, 1}) {
    float angle = -float(side) * kLegSwingDegrees * pose.walk * swing;
    out.push_back(limb(MeshShape::Capsule, {side * 0.07f * H, hipY, 0}, Quat::angleAxis(angle, right), legLength,
                       legDiameter, h.legs));
  }
  if (h.feminine)
    out.push_back({MeshShape::Cylinder, {0, hipY + 0.02f * H, 0}, {}, {0.30f * H, 0.17f * H, 0.30f * H}, h.legs});

  // Torso leans into the punch and turns with it.
  const Quat torsoTurn = Quat::angleAxis(-14 * pose.punch, Vec3::up());
  const Vec3 torsoBase{0, hipY - 0.01f * H, 0};
  out.push_back({MeshShape::Box, torsoBase + torsoTurn * Vec3{0, 0.17f * H, 0}, torsoTurn,
                 {0.29f * H, 0.34f * H, 0.16f * H}, h.shirt});

  // Arms swing against the legs of the same side; the right arm strikes forward.
  const float armLength = 0.38f * H, armDiameter = 0.085f * H;
  for (int side : {-1, 1}) {
    Vec3 shoulder = torsoBase + torsoTurn * Vec3{side * 0.185f * H, 0.31f * H, 0};
    float angle = float(side) * kArmSwingDegrees * pose.walk * swing + 3 * std::sin(pose.phase * 0.5f);
    Quat turn = Quat::angleAxis(angle, right);
    if (side > 0 && pose.punch > 0)
      turn = slerp(turn, Quat::angleAxis(-8, Vec3::up()) * Quat::angleAxis(-92, right), pose.punch);
    out.push_back(limb(MeshShape::Capsule, shoulder, torsoTurn * turn, armLength, armDiameter, h.shirt));
    out.push_back({MeshShape::Sphere, shoulder + torsoTurn * (turn * Vec3{0, -armLength, 0}), {},
                   Vec3::one() * (0.075f * H), h.skin});
  }

  // Head, hair and eyes so the facing direction reads at a distance.
  const Vec3 headCenter = torsoBase + torsoTurn * Vec3{0, 0.405f * H, 0.005f * H};
  const float headSize = 0.135f * H;
  out.push_back({MeshShape::Sphere, headCenter, torsoTurn, Vec3::one() * headSize, h.skin});
  out.push_back({MeshShape::Sphere, headCenter + torsoTurn * Vec3{0, 0.03f * H, -0.02f * H}, torsoTurn,
                 {headSize * 1.05f, headSize * 0.85f, headSize * 1.0f}, h.hair});
  if (h.feminine)
    out.push_back({MeshShape::Box, headCenter + torsoTurn * Vec3{0, -0.07f * H, -0.055f * H}, torsoTurn,
                   {0.13f * H, 0.17f * H, 0.04f * H}, h.hair});
  for (int side : {-1, 1})
    out.push_back({MeshShape::Sphere, headCenter + torsoTurn * Vec3{side * 0.026f * H, 0.005f * H, 0.062f * H},
                   torsoTurn, Vec3::one() * (0.02f * H), kEyeColor});
}

}  // namespace eng::render
