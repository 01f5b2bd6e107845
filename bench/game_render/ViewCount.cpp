/*
 * Estimates how much of the scene the main camera sees by testing one sphere per character, mesh
 * and sign against its view volume. The camera's axes, clip distances and half-angle tangents are
 * copied into a View once, and its sees method then judges each sphere. Occlusion plays no part,
 * so an object behind a wall still counts.
 */
#include "bench/game_render/ViewCount.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"

namespace bench {

namespace {

constexpr float kAspect = 16.0f / 9.0f;
constexpr float kDegrees = 3.14159265f / 180.0f;

/// The camera's view volume, tested against spheres.
struct View {
  eng::Vec3 eye, forward, right, up;
  float tanHalfV = 0, tanHalfH = 0, nearClip = 0, farClip = 0;

  bool sees(eng::Vec3 centre, float radius) const {
    const eng::Vec3 d = centre - eye;
    const float z = eng::dot(d, forward);
    if (z + radius < nearClip || z - radius > farClip) return false;
    // With near clip 0.1, a centre at z -0.5 and radius 1 passes the near test; clamping the depth
    // to 0.1 keeps the slab's width positive.
    const float depth = std::max(z, nearClip);
    // Generous at the edges: a sphere is in when it reaches into the frustum's slab there.
    return std::fabs(eng::dot(d, right)) <= depth * tanHalfH + radius &&
           std::fabs(eng::dot(d, up)) <= depth * tanHalfV + radius;
  }
};

}  // namespace

ViewCount countInView(const eng::Engine& engine) {
  ViewCount count;
  const eng::Camera* cam = eng::Camera::main();
  if (!cam) return count;
  const eng::Object& o = cam->object();
  View view{o.position(), o.forward(), o.right(), o.up()};
  view.tanHalfV = std::tan(cam->fieldOfView * 0.5f * kDegrees);
  view.tanHalfH = view.tanHalfV * kAspect;
  view.nearClip = cam->nearClip;
  view.farClip = cam->farClip;

  // The position is taken as the feet: a height of 1.8 gives a sphere centred 0.9 up with radius
  // 0.9.
  for (const eng::Humanoid* h : engine.findObjectsOfType<eng::Humanoid>())
    if (view.sees(h->object().position() + eng::Vec3{0, h->heightMeters / 2, 0}, h->heightMeters / 2))
      ++count.characters;
  for (const eng::MeshRenderer* m : engine.findObjectsOfType<eng::MeshRenderer>()) {
    const eng::Object& mo = m->object();
    const eng::Vec3 centre = mo.position() + mo.transformDirection(m->offset);
    if (view.sees(centre, m->size.length() / 2)) ++count.meshes;
  }
  for (const eng::TextSign* s : engine.findObjectsOfType<eng::TextSign>())
    if (view.sees(s->object().position(), 1.5f)) ++count.signs;
  return count;
}

}  // namespace bench
