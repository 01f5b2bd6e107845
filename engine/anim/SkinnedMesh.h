#pragma once
// A mesh bound to a skeleton: each vertex follows up to two bones. Skinning runs on
// the CPU because the software rasteriser the game mostly meets pays per vertex
// on its own thread either way, and batching the result keeps one draw for a crowd
// (bench/skinning measures it). Also the shape-making helpers the body and the car
// are built with.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"
#include "engine/core/Visual.h"

namespace eng::anim {

struct SkinnedVertex {
  Vec3 position;
  Vec3 normal;
  uint8_t color[4];
  Material material;
  uint8_t bones[2];
  /// Weight of bones[0]; bones[1] takes the rest.
  float weight;
};

struct Bounds {
  Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};
  void add(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  bool empty() const { return min.x > max.x; }
};

struct SkinnedMesh {
  std::vector<SkinnedVertex> vertices;
  std::vector<uint32_t> indices;
  size_t triangleCount() const { return indices.size() / 3; }
};


/// Moves every vertex of `mesh` by its bones' skin transforms, then by `world`, calling
/// `emit(const SkinnedVertex& source, Vec3 position, Vec3 normal)` in vertex order.
/// Returns the bounds of the moved vertices.
template <class Emit>
Bounds skinMesh(const SkinnedMesh& mesh, const std::vector<RigidTransform>& skin, const RigidTransform& world,
                Emit&& emit);

/// Joins meshes made of shapes: each shape is bound to bones by a function of its rest
/// position, so a sleeve bends with the elbow rather than breaking there.
class MeshPainter {
 public:
  explicit MeshPainter(SkinnedMesh& mesh) : mesh_(mesh) {}

  struct Binding {
    uint8_t bones[2] = {0, 0};
    float weight = 1;
  };
  /// Binding per vertex from its rest position; the default binds everything to `bone`.
  using Binder = Binding (*)(Vec3 position, const void* context);

  void setColor(Color c, Material m) {
    color_ = c;
    material_ = m;
  }
  /// Everything painted from now on follows `bone` alone.
  void bindTo(uint8_t bone);
  /// Everything painted from now on is bound by `binder(position, context)`.
  void bindBy(Binder binder, const void* context);

  /// An ellipsoid of `radii` about `centre`, turned by `rotation`. `flattenBelowY` cuts its
  /// underside flat at that model height (soles of shoes, the base of a bun).
  void ellipsoid(Vec3 centre, Vec3 radii, Quat rotation, int segments, int rings, float flattenBelowY = -1e9f);
  /// A hair shell: the upper part of an ellipsoid, from the top down to `frontDegrees` from
  /// the top at the front (+Z) and `backDegrees` at the back.
  void shell(Vec3 centre, Vec3 radii, float frontDegrees, float backDegrees, int segments, int rings);
  /// A tube along `points` with elliptic cross-sections (`radii[i]`: x and z half-widths in the
  /// plane across the tube), closed at each end with a rounded cap when `capStart`/`capEnd`.
  void tube(const std::vector<Vec3>& points, const std::vector<Vec2>& radii, int sides, bool capStart, bool capEnd);
  /// A box of `size` about `centre`, turned by `rotation`, with its edges cut by `bevel` metres.
  void bevelBox(Vec3 centre, Vec3 size, Quat rotation, float bevel);
  /// A cylinder along `axis` (unit), of `radius` and `length`, with bevelled rims.
  void cylinder(Vec3 centre, Vec3 axis, float radius, float length, int sides, float bevel);

 private:
  uint32_t vertex(Vec3 p, Vec3 n);
  void triangle(uint32_t a, uint32_t b, uint32_t c) { mesh_.indices.insert(mesh_.indices.end(), {a, b, c}); }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }

  SkinnedMesh& mesh_;
  Color color_;
  Material material_ = Material::Plain;
  Binding fixed_;
  Binder binder_ = nullptr;
  const void* context_ = nullptr;
};

template <class Emit>
Bounds skinMesh(const SkinnedMesh& mesh, const std::vector<RigidTransform>& skin, const RigidTransform& world,
                Emit&& emit) {
  // Each bone as a 3x4 matrix, already carried into the world: one multiply-add per
  // vertex and bone instead of two quaternion rotations.
  struct M34 {
    float m[12];
  };
  thread_local std::vector<M34> mats;
  mats.resize(skin.size());
  for (size_t i = 0; i < skin.size(); ++i) {
    const RigidTransform t = world * skin[i];
    const Vec3 cx = t.rotation * Vec3{1, 0, 0}, cy = t.rotation * Vec3{0, 1, 0}, cz = t.rotation * Vec3{0, 0, 1};
    mats[i] = {{cx.x, cy.x, cz.x, t.position.x, cx.y, cy.y, cz.y, t.position.y, cx.z, cy.z, cz.z, t.position.z}};
  }
  Bounds bounds;
  for (const SkinnedVertex& v : mesh.vertices) {
    const float* a = mats[v.bones[0]].m;
    const float* b = mats[v.bones[1]].m;
    const float wa = v.weight, wb = 1 - v.weight;
    float m[12];
    for (int k = 0; k < 12; ++k) m[k] = a[k] * wa + b[k] * wb;
    const Vec3 p{m[0] * v.position.x + m[1] * v.position.y + m[2] * v.position.z + m[3],
                 m[4] * v.position.x + m[5] * v.position.y + m[6] * v.position.z + m[7],
                 m[8] * v.position.x + m[9] * v.position.y + m[10] * v.position.z + m[11]};
    const Vec3 n{m[0] * v.normal.x + m[1] * v.normal.y + m[2] * v.normal.z,
                 m[4] * v.normal.x + m[5] * v.normal.y + m[6] * v.normal.z,
                 m[8] * v.normal.x + m[9] * v.normal.y + m[10] * v.normal.z};
    bounds.add(p);
    emit(v, p, n);
  }
  return bounds;
}

}  // namespace eng::anim
