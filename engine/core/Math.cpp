/*
 * Implements the rotation and angle helpers as pure functions with no shared state. Public angles
 * are in degrees and are converted to radians just around the trigonometric calls. The rotation
 * code expects unit quaternions, so results that could drift are normalized before they are
 * returned.
 */
#include "engine/core/Math.h"

namespace eng {

Quat Quat::euler(float pitch, float yaw, float roll) {
  return angleAxis(yaw, Vec3::up()) * angleAxis(pitch, Vec3::right()) * angleAxis(roll, Vec3::forward());
}

static float wrap360(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Adding 360 to a tiny negative value can round to exactly 360, which would break the [0, 360)
  // range.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

Vec3 Quat::eulerAngles() const {
  // Inverse of Ry(yaw) * Rx(pitch) * Rz(roll).
  float sinPitch = 2.0f * (w * x - y * z);
  sinPitch = clamp(sinPitch, -1.0f, 1.0f);
  float pitch, yaw, roll;
  // Within about 0.8 degrees of straight up or down, yaw and roll turn about nearly the same axis
  // and can't be told apart. Pitch snaps to 90 degrees either way, and yaw takes the whole turn
  // with roll at 0.
  if (std::fabs(sinPitch) > 0.9999f) {
    pitch = std::copysign(kPi / 2, sinPitch);
    yaw = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    roll = 0;
  } else {
    pitch = std::asin(sinPitch);
    yaw = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    roll = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  }
  return {wrap360(pitch * kRadToDeg), wrap360(yaw * kRadToDeg), wrap360(roll * kRadToDeg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // normalized() gives a zero vector for a tiny input, so a missing direction yields the identity
  // rotation.
  if (f.lengthSquared() < 1e-12f) return {};
  Vec3 r = cross(up, f);
  if (r.lengthSquared() < 1e-12f) r = cross(Vec3::forward(), f);  // forward parallel to up
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // Each branch divides by four times a quaternion component that is well away from zero. For a
  // half turn about Y the trace is -1, so w is 0 and the first formula would divide by zero; the
  // m11 branch gets s = 4 and y = 1.
  float tr = m00 + m11 + m22;
  Quat q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  // q and -q are the same rotation, so flipping one end picks the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) approaches 0 and the division below would lose
  // precision, so a normalized straight blend is used.
  if (d > 0.9995f) {
    Quat q{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t), lerp(a.w, b.w, t)};
    return q.normalized();
  }
  float theta = std::acos(d), s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float angleBetween(Quat a, Quat b) {
  float d = std::fabs(dot(a, b));
  // Rounding can push the dot product above 1, where acos gives NaN.
  return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

// From 350 to 10 the raw difference is -340, which becomes 20. A half turn comes out as +180 from
// either side.
float deltaAngle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360, not 0.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float l = d.length();
  if (l <= maxDelta || l == 0.0f) return target;
  return current + d / l * maxDelta;
}

}  // namespace eng
