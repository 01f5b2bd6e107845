#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/MeshBuilder.h"

using namespace eng;
using namespace eng::render;

namespace {

struct ShapeCase {
  std::string name;
  std::function<MeshData()> build;
  Vec3 halfExtents;
};

}  // namespace

// Culling relies on every triangle winding the same way relative to its outward normal;
// one flipped face shows as a hole in the mesh.
TEST(MeshBuilderTest, EveryShapeWindsOutwardAndFillsItsUnitBounds) {
  const std::vector<ShapeCase> cases = {
      {"box", [] { return buildBox(); }, {0.5f, 0.5f, 0.5f}},
      {"plane", [] { return buildPlane(); }, {0.5f, 0, 0.5f}},
      {"sphere", [] { return buildSphere(); }, {0.5f, 0.5f, 0.5f}},
      {"cylinder", [] { return buildCylinder(); }, {0.5f, 0.5f, 0.5f}},
      {"capsule 1:1", [] { return buildCapsule(1); }, {0.5f, 0.5f, 0.5f}},
      {"capsule 4:1", [] { return buildCapsule(4); }, {0.5f, 0.5f, 0.5f}},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData mesh = c.build();
    ASSERT_FALSE(mesh.empty());
    ASSERT_EQ(mesh.size() % 3, 0u);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    int inward = 0;
    for (size_t i = 0; i < mesh.size(); i += 3) {
      Vec3 a = mesh[i].position, b = mesh[i + 1].position, c3 = mesh[i + 2].position;
      Vec3 n = mesh[i].normal + mesh[i + 1].normal + mesh[i + 2].normal;
      if (dot(cross(b - a, c3 - a), n) <= 0) ++inward;
      for (const MeshVertex& v : {mesh[i], mesh[i + 1], mesh[i + 2]}) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
      }
    }
    EXPECT_EQ(inward, 0);
    EXPECT_NEAR(hi.x, c.halfExtents.x, 1e-4f);
    EXPECT_NEAR(-lo.x, c.halfExtents.x, 1e-4f);
    EXPECT_NEAR(hi.y, c.halfExtents.y, 1e-4f);
    EXPECT_NEAR(-lo.y, c.halfExtents.y, 1e-4f);
    EXPECT_NEAR(hi.z, c.halfExtents.z, 1e-4f);
  }
}

// A tall capsule squashed to unit height must come back round when the renderer stretches
// it to its proportions: the caps are half a diameter tall, the side straight.
TEST(MeshBuilderTest, CapsuleKeepsRoundCapsAtItsProportions) {
  const float ratio = 4;
  MeshData mesh = buildCapsule(ratio);
  int straight = 0;
  for (const MeshVertex& v : mesh) {
    Vec3 p{v.position.x, v.position.y * ratio, v.position.z};  // the instance scale (1, ratio, 1)
    float radial = std::sqrt(p.x * p.x + p.z * p.z);
    float capCentre = p.y > 0 ? ratio / 2 - 0.5f : -(ratio / 2 - 0.5f);
    if (std::fabs(p.y) <= ratio / 2 - 0.5f + 1e-4f) {
      EXPECT_NEAR(radial, 0.5f, 1e-3f) << "straight part keeps the full radius";
      ++straight;
    } else {
      EXPECT_NEAR(Vec3(p.x, p.y - capCentre, p.z).length(), 0.5f, 1e-3f) << "cap point off the hemisphere";
    }
  }
  EXPECT_GT(straight, 0);
}
