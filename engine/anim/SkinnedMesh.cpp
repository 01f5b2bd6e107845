/*
 * Builds skinned meshes out of simple shapes. A shape appends its vertices through vertex(), then
 * triangles that index them, so any number of shapes can share one mesh. The colour, material and
 * bone binding in force are stamped on a vertex as it is added; changing them later leaves painted
 * vertices alone. Triangles wind counter-clockwise seen from outside, either by the order of the
 * grid or by a test that swaps two corners.
 */
#include "engine/anim/SkinnedMesh.h"

#include <cmath>

namespace eng::anim {

namespace {
uint8_t toByte(float v) { return uint8_t(std::lround(clamp01(v) * 255)); }
}  // namespace

void MeshPainter::bindTo(uint8_t bone) {
  // Both slots name the bone because skinning reads both matrices, even where the second has
  // weight 0.
  fixed_ = {{bone, bone}, 1};
  binder_ = nullptr;
}

// The context is kept as a bare pointer, so it must stay valid while shapes are painted with this
// binder.
void MeshPainter::bindBy(Binder binder, const void* context) {
  binder_ = binder;
  context_ = context;
}

uint32_t MeshPainter::vertex(Vec3 p, Vec3 n) {
  // The binder is given the position as stored, after the shape's rotation and flattening.
  const Binding b = binder_ ? binder_(p, context_) : fixed_;
  SkinnedVertex v{p, n.normalized(), {toByte(color_.r), toByte(color_.g), toByte(color_.b), toByte(color_.a)},
                  material_, {b.bones[0], b.bones[1]}, b.weight};
  mesh_.vertices.push_back(v);
  return uint32_t(mesh_.vertices.size() - 1);
}

// Lays out rows from the top pole to the bottom one. The last column repeats the first to close
// the seam, and each pole is a whole row at one point. With 8 segments and 4 rings that makes 9 *
// 5 = 45 vertices and 48 triangles.
void MeshPainter::ellipsoid(Vec3 c, Vec3 r, Quat rot, int segments, int rings, float flattenBelowY) {
  const uint32_t base = uint32_t(mesh_.vertices.size());
  for (int i = 0; i <= rings; ++i) {
    const float phi = kPi * float(i) / float(rings);
    for (int j = 0; j <= segments; ++j) {
      const float theta = 2 * kPi * float(j) / float(segments);
      const Vec3 s{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      Vec3 p = c + rot * Vec3{s.x * r.x, s.y * r.y, s.z * r.z};
      // Dividing by the radii, not multiplying, gives the direction square to a stretched surface;
      // vertex() makes it unit length. No radius may be zero.
      Vec3 n = rot * Vec3{s.x / r.x, s.y / r.y, s.z / r.z};
      // Tested after the rotation, so the cut stays level however the shape is turned.
      if (p.y < flattenBelowY) {
        p.y = flattenBelowY;
        n = {0, -1, 0};
      }
      vertex(p, n);
    }
  }
  const uint32_t row = uint32_t(segments + 1);
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = base + uint32_t(i) * row + uint32_t(j), b = a + 1, d = a + row, cc = d + 1;
      // In the first row a and b are both the pole, in the last row d and cc are; the triangle
      // without area is left out.
      if (i > 0) triangle(a, cc, b);
      if (i + 1 < rings) triangle(a, d, cc);
    }
}

void MeshPainter::shell(Vec3 c, Vec3 r, float frontDegrees, float backDegrees, int segments, int rings) {
  const uint32_t base = uint32_t(mesh_.vertices.size());
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float theta = 2 * kPi * float(j) / float(segments);
      // The cosine carries the rim smoothly from front to back: with 60 degrees in front and 120
      // behind, the sides get 90.
      const float reach = lerp(frontDegrees, backDegrees, (1 - std::cos(theta)) / 2) * kDegToRad;
      const float phi = reach * float(i) / float(rings);
      const Vec3 s{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
      vertex(c + Vec3{s.x * r.x, s.y * r.y, s.z * r.z}, {s.x / r.x, s.y / r.y, s.z / r.z});
    }
  const uint32_t row = uint32_t(segments + 1);
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint32_t a = base + uint32_t(i) * row + uint32_t(j), b = a + 1, d = a + row, cc = d + 1;
      if (i > 0) triangle(a, cc, b);
      // The last row is an open rim rather than a pole, so its triangles are kept.
      triangle(a, d, cc);
    }
}

// Collects rings from start to end, caps included, then joins neighbours into one skin. Fewer than
// two points, or a different number of radii, paints nothing.
void MeshPainter::tube(const std::vector<Vec3>& points, const std::vector<Vec2>& radii, int sides, bool capStart,
                       bool capEnd) {
  const size_t n = points.size();
  if (n < 2 || radii.size() != n) return;
  struct Ring {
    Vec3 centre, x, z, axis;
    Vec2 r;
    float along;  // sine of the normal's tilt towards the tube's axis
  };
  auto frame = [&](size_t i, Ring& ring) {
    // An inner ring faces along the line between its two neighbours, which shares out the bend; an
    // end ring has just one segment to follow.
    const Vec3 t = (points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0]).normalized();
    // The reference must not run parallel to the tube, or removing its part along t would leave
    // nothing to normalize.
    Vec3 ref = std::fabs(t.x) > 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    ring.x = (ref - t * dot(ref, t)).normalized();
    ring.z = cross(ring.x, t);
    ring.axis = t;
  };
  std::vector<Ring> rings;
  constexpr int kCapRings = 2;
  // k = 2 is the tip, where the radius falls to about 0, and k = 1 a ring at 45 degrees with 0.71
  // of the radii. Radii of 0.05 put the tip 0.04 beyond the end. The start cap runs tip first, the
  // end cap tip last, hence `reverse`.
  auto cap = [&](size_t i, float sign, bool reverse) {
    Ring base;
    frame(i, base);
    std::vector<Ring> cr;
    const float depth = (radii[i].x + radii[i].y) * 0.5f * 0.8f;
    for (int k = kCapRings; k >= 1; --k) {
      const float beta = 0.5f * kPi * float(k) / kCapRings;
      Ring r = base;
      r.centre = points[i] + base.axis * (sign * depth * std::sin(beta));
      r.r = radii[i] * std::cos(beta);
      r.along = sign * std::sin(beta);
      cr.push_back(r);
    }
    if (reverse) std::reverse(cr.begin(), cr.end());
    return cr;
  };
  if (capStart)
    for (const Ring& r : cap(0, -1, false)) rings.push_back(r);
  for (size_t i = 0; i < n; ++i) {
    Ring r;
    frame(i, r);
    r.centre = points[i];
    r.r = radii[i];
    r.along = 0;
    rings.push_back(r);
  }
  if (capEnd)
    for (const Ring& r : cap(n - 1, 1, true)) rings.push_back(r);

  const uint32_t base = uint32_t(mesh_.vertices.size());
  for (const Ring& r : rings)
    for (int j = 0; j <= sides; ++j) {
      const float a = 2 * kPi * float(j) / float(sides);
      const Vec3 radial = r.x * std::sin(a) * r.r.x + r.z * std::cos(a) * r.r.y;
      // The floor under the radii avoids dividing by zero at a tip, where the axis part takes over
      // the normal.
      Vec3 nrm = (r.x * (std::sin(a) / std::max(1e-4f, r.r.x)) + r.z * (std::cos(a) / std::max(1e-4f, r.r.y)))
                     .normalized();
      nrm = nrm * std::sqrt(std::max(0.0f, 1 - r.along * r.along)) + r.axis * r.along;
      vertex(r.centre + radial, nrm);
    }
  const uint32_t row = uint32_t(sides + 1);
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    for (int j = 0; j < sides; ++j) {
      const uint32_t a = base + uint32_t(i) * row + uint32_t(j), b = a + 1, d = a + row, c = d + 1;
      const bool poleBelow = rings[i].r.x < 1e-5f, poleAbove = rings[i + 1].r.x < 1e-5f;
      if (!poleBelow) triangle(a, b, c);
      if (!poleAbove) triangle(a, c, d);
    }
}

void MeshPainter::bevelBox(Vec3 centre, Vec3 size, Quat rot, float bevel) {
  const Vec3 h = size * 0.5f;
  // Leaves some of each flat face: a 0.1 m cube asked for a 0.2 m bevel gets 0.045 m, and faces
  // 0.01 m across.
  const float b = std::min({bevel, h.x * 0.9f, h.y * 0.9f, h.z * 0.9f});
  auto P = [&](float x, float y, float z) { return centre + rot * Vec3{x, y, z}; };
  // Gives each facet its own vertices with one shared normal, so it shades flat, and cuts it into
  // a fan from the first corner. Corners must follow the outline, in either direction.
  auto emit = [&](std::initializer_list<Vec3> corners, Vec3 localNormal) {
    const Vec3 n = rot * localNormal.normalized();
    std::vector<uint32_t> ids;
    for (Vec3 p : corners) ids.push_back(vertex(p, n));
    for (size_t k = 1; k + 1 < ids.size(); ++k) {
      uint32_t a = ids[0], bb = ids[k], c = ids[k + 1];
      const Vec3 pa = mesh_.vertices[a].position, pb = mesh_.vertices[bb].position, pc = mesh_.vertices[c].position;
      // Mirrored facets list their corners the other way round, so the winding is settled here
      // against the normal.
      if (dot(cross(pb - pa, pc - pa), n) < 0) std::swap(bb, c);
      triangle(a, bb, c);
    }
  };
  // Faces lie at the full half-size but span only this inset; 12 edge strips and 8 corner
  // triangles fill the gaps between the 6 of them.
  const Vec3 in = h - Vec3{b, b, b};
  for (int s : {-1, 1}) {
    const float f = float(s);
    emit({P(f * h.x, -in.y, -in.z), P(f * h.x, in.y, -in.z), P(f * h.x, in.y, in.z), P(f * h.x, -in.y, in.z)}, {f, 0, 0});
    emit({P(-in.x, f * h.y, -in.z), P(in.x, f * h.y, -in.z), P(in.x, f * h.y, in.z), P(-in.x, f * h.y, in.z)}, {0, f, 0});
    emit({P(-in.x, -in.y, f * h.z), P(in.x, -in.y, f * h.z), P(in.x, in.y, f * h.z), P(-in.x, in.y, f * h.z)}, {0, 0, f});
  }
  for (int s1 : {-1, 1})
    for (int s2 : {-1, 1}) {
      const float a = float(s1), c = float(s2);
      // Edges along x, along y and along z.
      emit({P(-in.x, a * h.y, c * in.z), P(in.x, a * h.y, c * in.z), P(in.x, a * in.y, c * h.z), P(-in.x, a * in.y, c * h.z)},
           {0, a, c});
      emit({P(a * h.x, -in.y, c * in.z), P(a * h.x, in.y, c * in.z), P(a * in.x, in.y, c * h.z), P(a * in.x, -in.y, c * h.z)},
           {a, 0, c});
      emit({P(a * h.x, c * in.y, -in.z), P(a * h.x, c * in.y, in.z), P(a * in.x, c * h.y, in.z), P(a * in.x, c * h.y, -in.z)},
           {a, c, 0});
      for (int s3 : {-1, 1}) {
        const float e = float(s3);
        emit({P(a * h.x, c * in.y, e * in.z), P(a * in.x, c * h.y, e * in.z), P(a * in.x, c * in.y, e * h.z)}, {a, c, e});
      }
    }
}

void MeshPainter::cylinder(Vec3 centre, Vec3 axis, float radius, float length, int sides, float bevel) {
  const Vec3 t = axis.normalized();
  Vec3 ref = std::fabs(t.x) > 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  const Vec3 x = (ref - t * dot(ref, t)).normalized(), z = cross(x, t);
  // The limits keep the four profile rings in order along the axis: radius 0.3, length 0.2 and
  // bevel 0.1 give min(0.1, 0.15, 0.05) = 0.05.
  const float b = std::min({bevel, radius * 0.5f, length * 0.25f});
  // Profile from one cap to the other: (radius, position along the axis, normal tilt).
  const float half = length / 2;
  struct Step {
    float r, at;
    float tilt;  // -1 facing the start cap, 0 outwards, +1 facing the end cap
  };
  const Step prof[] = {{radius - b, -half, -0.7f}, {radius, -half + b, -0.3f}, {radius, half - b, 0.3f},
                       {radius - b, half, 0.7f}};
  const uint32_t base = uint32_t(mesh_.vertices.size());
  for (const Step& s : prof)
    for (int j = 0; j <= sides; ++j) {
      const float a = 2 * kPi * float(j) / float(sides);
      const Vec3 radial = x * std::sin(a) + z * std::cos(a);
      vertex(centre + radial * s.r + t * s.at, radial * std::sqrt(1 - s.tilt * s.tilt) + t * s.tilt);
    }
  const uint32_t row = uint32_t(sides + 1);
  auto oriented = [&](uint32_t a, uint32_t bb, uint32_t c) {
    const Vec3 pa = mesh_.vertices[a].position, pb = mesh_.vertices[bb].position, pc = mesh_.vertices[c].position;
    // The shape is convex about its centre, so outward is the way from the centre to the
    // triangle's middle.
    if (dot(cross(pb - pa, pc - pa), (pa + pb + pc) * (1.0f / 3) - centre) < 0) std::swap(bb, c);
    triangle(a, bb, c);
  };
  for (uint32_t i = 0; i < 3; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint32_t a = base + i * row + uint32_t(j), bb = a + 1, d = a + row, c = d + 1;
      oriented(a, bb, c);
      oriented(a, c, d);
    }
  // The caps repeat their rim vertices to carry a flat normal; sharing the side's tilted ones
  // would round the shading.
  for (int end : {0, 3}) {
    const Vec3 n = t * (end == 0 ? -1.0f : 1.0f);
    const uint32_t hub = vertex(centre + t * prof[end].at, n);
    const uint32_t first = uint32_t(mesh_.vertices.size());
    // vertex() takes the position by value, so it survives push_back moving the array it was read
    // from.
    for (int j = 0; j <= sides; ++j) vertex(mesh_.vertices[base + uint32_t(end) * row + uint32_t(j)].position, n);
    for (int j = 0; j < sides; ++j) oriented(hub, first + uint32_t(j), first + uint32_t(j) + 1);
  }
}

}  // namespace eng::anim
