#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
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

namespace {

/// The distinct coordinates along `axis` of the vertices that `indices` use on faces facing `normal`.
std::set<float> cutsUsed(const IndexedMesh& m, const std::vector<uint32_t>& indices, Vec3 normal, int axis) {
  std::set<float> out;
  for (uint32_t i : indices)
    if (dot(m.vertices[i].normal, normal) > 0.9f) out.insert(axis == 0 ? m.vertices[i].position.x : m.vertices[i].position.z);
  return out;
}

}  // namespace

// Cuts survive only where the value bends; a box's faces keep the same cuts along the axes
// they share, so they still meet vertex to vertex; the winding stays outward.
TEST(MeshBuilderTest, CoarsenedGridKeepsCutsWhereTheValueBendsAndFacesStillMeet) {
  IndexedMesh plane = buildGridPlane(12, 12);
  std::vector<uint8_t> even(plane.vertices.size(), 200);
  EXPECT_EQ(coarsenGrid(plane.grid, even.data(), 4, 100).size(), 6u) << "an even value needs one quad";
  EXPECT_EQ(coarsenGrid(plane.grid, even.data(), 4, 4).size(), 6u * 9) << "at most four cells between cuts";
  // A ramp is straight, so it merges too; a dip at one column keeps that column and its neighbours.
  std::vector<uint8_t> ramp(plane.vertices.size()), dip(plane.vertices.size(), 200);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(100 + 10 * (i % 13));
  EXPECT_EQ(coarsenGrid(plane.grid, ramp.data(), 4, 100).size(), 6u);
  for (size_t i = 5; i < dip.size(); i += 13) dip[i] = 120;
  const std::vector<uint32_t> kept = coarsenGrid(plane.grid, dip.data(), 4, 100);
  EXPECT_EQ(cutsUsed(plane, kept, Vec3::up(), 0), (std::set<float>{-0.5f, 4 / 12.0f - 0.5f, 5 / 12.0f - 0.5f,
                                                                  6 / 12.0f - 0.5f, 0.5f}));
  EXPECT_EQ(cutsUsed(plane, kept, Vec3::up(), 2).size(), 2u) << "nothing varies along Z";

  IndexedMesh box = buildGridBox(8, 3, 8);
  std::vector<uint8_t> value(box.vertices.size(), 255);
  // A dark line across the top face only, at X = 3 cells in.
  for (size_t i = 0; i < box.vertices.size(); ++i)
    if (box.vertices[i].normal.y > 0.9f && std::fabs(box.vertices[i].position.x - (3 / 8.0f - 0.5f)) < 1e-4f) value[i] = 60;
  const std::vector<uint32_t> boxKept = coarsenGrid(box.grid, value.data(), 4, 100);
  EXPECT_EQ(cutsUsed(box, boxKept, Vec3::up(), 0), cutsUsed(box, boxKept, Vec3::forward(), 0))
      << "the side shares the top's cuts along X";
  EXPECT_EQ(cutsUsed(box, boxKept, Vec3::up(), 0).count(3 / 8.0f - 0.5f), 1u);
  for (size_t t = 0; t < boxKept.size(); t += 3) {
    const MeshVertex &a = box.vertices[boxKept[t]], &b = box.vertices[boxKept[t + 1]], &c = box.vertices[boxKept[t + 2]];
    EXPECT_GT(dot(cross(b.position - a.position, c.position - a.position), a.normal), 0) << "winds outward";
  }
}
