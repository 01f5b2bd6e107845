#include "game/level/CameraSight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Visual.h"

namespace game {

namespace {

// First root in [0, 1] of a t^2 + b t + c with c > 0 (the start outside), or -1.
float firstRoot(float a, float b, float c) {
  if (a < 1e-9f) return -1;
  const float disc = b * b - 4 * a * c;
  if (disc < 0) return -1;
  const float t = (-b - std::sqrt(disc)) / (2 * a);
  return t >= 0 && t <= 1 ? t : -1;
}

float sphereEntry(eng::Vec3 from, eng::Vec3 d, eng::Vec3 centre, float r) {
  const eng::Vec3 f = from - centre;
  const float c = eng::dot(f, f) - r * r;
  if (c <= 0) return 0;
  return firstRoot(eng::dot(d, d), 2 * eng::dot(f, d), c);
}

}  // namespace

float capsuleEntry(eng::Vec3 from, eng::Vec3 to, const UprightCapsule& cap) {
  const eng::Vec3 d = to - from;
  const float top = cap.base.y + cap.height;
  // The body: an upright cylinder between the ends' centres.
  const float fx = from.x - cap.base.x, fz = from.z - cap.base.z;
  const float c = fx * fx + fz * fz - cap.radius * cap.radius;
  float best = -1;
  if (c <= 0) {
    if (from.y >= cap.base.y && from.y <= top) return 0;
  } else {
    const float t = firstRoot(d.x * d.x + d.z * d.z, 2 * (fx * d.x + fz * d.z), c);
    if (t >= 0) {
      const float y = from.y + d.y * t;
      if (y >= cap.base.y && y <= top) best = t;
    }
  }
  // The round ends.
  for (float y : {cap.base.y, top}) {
    const float t = sphereEntry(from, d, {cap.base.x, y, cap.base.z}, cap.radius);
    if (t >= 0 && (best < 0 || t < best)) best = t;
  }
  return best;
}

UprightCapsule personCapsule(const eng::Humanoid& person, float pad) {
  const float radius = 0.28f * std::max(person.build, 0.5f) + pad;
  const eng::Vec3 feet = person.object().position();
  // From the feet to just over the head, the round ends included.
  return {feet + eng::Vec3(0, radius, 0), std::max(0.0f, person.heightMeters - 2 * radius + 0.1f), radius};
}

}  // namespace game

game::UprightCapsule ViewBlocker::capsule() const { return {object().position() + base, height, radius}; }
