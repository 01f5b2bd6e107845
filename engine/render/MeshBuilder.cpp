#include "engine/render/MeshBuilder.h"

#include <algorithm>

namespace eng::render {

namespace {

// Appends triangle (a, b, c), turning it round when its winding disagrees with the
// intended outward direction, so each builder can list corners in whatever order is natural.
void addTriangle(MeshData& out, MeshVertex a, MeshVertex b, MeshVertex c) {
  Vec3 faceNormal = cross(b.position - a.position, c.position - a.position);
  if (dot(faceNormal, a.normal + b.normal + c.normal) < 0) std::swap(b, c);
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

void addQuad(MeshData& out, MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d) {
  addTriangle(out, a, b, c);
  addTriangle(out, a, c, d);
}

Vec3 onCircle(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

}  // namespace

MeshData buildBox() {
  MeshData out;
  out.reserve(36);
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      Vec3 n = axes[axis] * side;
      Vec3 u = axes[(axis + 1) % 3] * 0.5f, v = axes[(axis + 2) % 3] * 0.5f;
      Vec3 c = n * 0.5f;
      addQuad(out, {c - u - v, n}, {c + u - v, n}, {c + u + v, n}, {c - u + v, n});
    }
  }
  return out;
}

MeshData buildPlane() {
  MeshData out;
  Vec3 n = Vec3::up();
  addQuad(out, {{-0.5f, 0, -0.5f}, n}, {{0.5f, 0, -0.5f}, n}, {{0.5f, 0, 0.5f}, n}, {{-0.5f, 0, 0.5f}, n});
  return out;
}

MeshData buildSphere(int segments, int rings) {
  MeshData out;
  auto at = [&](int seg, int ring) {
    float theta = kPi * float(ring) / float(rings);  // 0 at the top pole
    float phi = 2 * kPi * float(seg) / float(segments);
    Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
    return MeshVertex{n * 0.5f, n};
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      MeshVertex a = at(s, r), b = at(s + 1, r), c = at(s + 1, r + 1), d = at(s, r + 1);
      if (r > 0) addTriangle(out, a, b, c);
      if (r < rings - 1) addTriangle(out, a, c, d);
    }
  return out;
}

MeshData buildCylinder(int segments) {
  MeshData out;
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
    Vec3 n0 = onCircle(a0, 1, 0), n1 = onCircle(a1, 1, 0);
    addQuad(out, {onCircle(a0, 0.5f, -0.5f), n0}, {onCircle(a1, 0.5f, -0.5f), n1}, {onCircle(a1, 0.5f, 0.5f), n1},
            {onCircle(a0, 0.5f, 0.5f), n0});
    for (float y : {-0.5f, 0.5f}) {
      Vec3 n{0, y * 2, 0};
      addTriangle(out, {{0, y, 0}, n}, {onCircle(a0, 0.5f, y), n}, {onCircle(a1, 0.5f, y), n});
    }
  }
  return out;
}

MeshData buildCapsule(float heightOverDiameter, int segments, int capRings) {
  float halfStraight = std::max(0.0f, heightOverDiameter - 1) * 0.5f;
  int rings = capRings * 2;
  // Ring r runs from the top pole (0) to the bottom pole (rings); the upper cap's rings sit
  // halfStraight higher, the lower cap's lower, and the band between them is the straight part.
  auto at = [&](int seg, int ring, bool upper) {
    float theta = kPi * float(ring) / float(rings);
    float phi = 2 * kPi * float(seg) / float(segments);
    Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
    Vec3 p = n * 0.5f;
    p.y += upper ? halfStraight : -halfStraight;
    return MeshVertex{p, n};
  };
  MeshData out;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      bool upper = r < capRings;
      MeshVertex a = at(s, r, upper), b = at(s + 1, r, upper), c = at(s + 1, r + 1, upper), d = at(s, r + 1, upper);
      if (r > 0) addTriangle(out, a, b, c);
      if (r < rings - 1) addTriangle(out, a, c, d);
      if (r == capRings - 1 && halfStraight > 0) {  // the straight band below the upper cap's equator
        addQuad(out, c, d, at(s, r + 1, false), at(s + 1, r + 1, false));
      }
    }
  // Squash to height 1: the instance scale (d, h, d) with h = d * ratio makes the caps round
  // again. Normals get the inverse-transpose of the squash so the instance transform restores them.
  float ratio = std::max(1.0f, heightOverDiameter);
  for (MeshVertex& v : out) {
    v.position.y /= ratio;
    v.normal = Vec3{v.normal.x, v.normal.y * ratio, v.normal.z}.normalized();
  }
  return out;
}

MeshData buildQuad() {
  MeshData out;
  Vec3 n = Vec3::forward();
  addQuad(out, {{-0.5f, -0.5f, 0}, n}, {{0.5f, -0.5f, 0}, n}, {{0.5f, 0.5f, 0}, n}, {{-0.5f, 0.5f, 0}, n});
  return out;
}

MeshData buildDisc(int segments) {
  MeshData out;
  Vec3 n = Vec3::up();
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * kPi * float(s) / float(segments), a1 = 2 * kPi * float(s + 1) / float(segments);
    addTriangle(out, {{0, 0, 0}, n}, {onCircle(a0, 0.5f, 0), n}, {onCircle(a1, 0.5f, 0), n});
  }
  return out;
}

}  // namespace eng::render
