#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>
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

// Cuts survive only where the value bends; a box's faces keep each other's cuts along the
// edges they share, so they still meet vertex to vertex; the winding stays outward.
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

namespace {

using Point = std::tuple<float, float, float>;
Point key(Vec3 p) { return {p.x, p.y, p.z}; }

/// Every edge of `indices` that is not on the mesh's outline is walked once each way (no
/// edge ends partway along another: no cracks); edges with both ends where `open` holds
/// (the outline) are left out. And each vertex's own value is what the triangle over it
/// interpolates there, to within `tolerance`.
void expectWatertightAndClose(const IndexedMesh& m, const std::vector<uint32_t>& indices, const std::vector<uint8_t>& value,
                              int tolerance, const std::function<bool(Vec3)>& open) {
  std::map<std::pair<Point, Point>, int> edges;
  for (size_t t = 0; t < indices.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      const Vec3 a = m.vertices[indices[t + size_t(k)]].position, b = m.vertices[indices[t + size_t((k + 1) % 3)]].position;
      if (!(open(a) && open(b))) ++edges[{key(a), key(b)}];
    }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << "an edge walked twice the same way";
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "an edge with no neighbour: a crack";
  }
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    const MeshVertex& p = m.vertices[v];
    bool found = false;
    for (size_t t = 0; t < indices.size() && !found; t += 3) {
      const MeshVertex &a = m.vertices[indices[t]], &b = m.vertices[indices[t + 1]], &c = m.vertices[indices[t + 2]];
      if (dot(a.normal, p.normal) < 0.99f) continue;
      // Barycentric weights in the face's plane.
      const Vec3 n = cross(b.position - a.position, c.position - a.position);
      const float area = dot(n, p.normal);
      const float wa = dot(cross(b.position - p.position, c.position - p.position), p.normal) / area;
      const float wb = dot(cross(c.position - p.position, a.position - p.position), p.normal) / area;
      const float wc = 1 - wa - wb;
      if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
      found = true;
      const float interpolated = wa * value[indices[t]] + wb * value[indices[t + 1]] + wc * value[indices[t + 2]];
      EXPECT_LE(std::fabs(interpolated - float(value[v])), float(tolerance) + 0.01f) << "vertex " << v;
    }
    EXPECT_TRUE(found) << "vertex " << v << " is not covered";
  }
}

}  // namespace

// Detail in one place keeps cuts only around it, not across the whole face, and the cells
// merged round it still meet without cracks, within a face and across a box's edges.
TEST(MeshBuilderTest, CoarsenedGridMergesRoundLocalDetailWithoutCracks) {
  IndexedMesh plane = buildGridPlane(12, 12);
  std::vector<uint8_t> spots(plane.vertices.size(), 200);
  spots[1 * 13 + 1] = spots[11 * 13 + 11] = 60;  // two dark spots in opposite corners
  const std::vector<uint32_t> kept = coarsenGrid(plane.grid, spots.data(), 4, 100);
  // Cut lines through both spots across the whole plane would leave 5 x 5 quads.
  EXPECT_LT(kept.size(), 6u * 25);
  expectWatertightAndClose(plane, kept, spots, 4, [](Vec3 p) { return std::fabs(p.x) > 0.499f || std::fabs(p.z) > 0.499f; });

  IndexedMesh box = buildGridBox(8, 3, 8);
  std::vector<uint8_t> value(box.vertices.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const Vec3 p = box.vertices[i].position;
    // Smooth with a bend, and a dark corner by one edge of the top.
    float v = 190 + 40 * std::sin(p.x * 5) + 25 * std::cos(p.z * 4);
    if ((p - Vec3{0.5f, 0.5f, 0.25f}).length() < 0.3f) v -= 120;
    value[i] = uint8_t(std::clamp(v, 0.0f, 255.0f));
  }
  const std::vector<uint32_t> boxKept = coarsenGrid(box.grid, value.data(), 6, 4);
  EXPECT_LT(boxKept.size(), box.indices.size());
  // The underside has one cell, so its edges are left out.
  expectWatertightAndClose(box, boxKept, value, 6, [](Vec3 p) { return p.y < -0.499f; });
}
