#include "engine/render/StaticChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "engine/render/RenderMath.h"
#include "tests/engine/render/RenderFixture.h"

using namespace eng;
using namespace eng::render;

namespace {

using Corner = std::tuple<float, float, float>;
using Triangle = std::tuple<Corner, Corner, Corner, bool>;

BatchVertex at(float x, float y, float z) { return {{x, y, z}, {0, 1, 0}, {255, 255, 255, 255}, {0, 255, 0, 0}}; }

Corner key(const BatchVertex& v) { return {v.position.x, v.position.y, v.position.z}; }

}  // namespace

// Every triangle lands in exactly one chunk, casters first within it, its corners inside the
// chunk's bounds and its vertices inside the chunk's range; shared corners across a border
// are copied, not lost.
TEST(StaticChunks, RegroupsEveryTriangleOnceWithItsChunkBoundsAndCastersFirst) {
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
  // A strip of quads 5 m wide along X across four 12 m cells, sharing their edge vertices,
  // then loose triangles far apart; the first 6 quads cast shadows.
  for (int i = 0; i <= 10; ++i) vertices.push_back(at(float(i) * 5, 0, 0)), vertices.push_back(at(float(i) * 5, 0, 3));
  for (uint32_t i = 0; i < 10; ++i)
    for (uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) indices.push_back(i * 2 + k);
  const size_t casters = 36;
  for (float x : {-30.0f, 100.0f}) {
    const uint32_t base = uint32_t(vertices.size());
    vertices.push_back(at(x, 0, 40)), vertices.push_back(at(x + 1, 2, 40)), vertices.push_back(at(x, 0, 41));
    for (uint32_t k : {0u, 1u, 2u}) indices.push_back(base + k);
  }

  std::multiset<Triangle> before, after;
  for (size_t t = 0; t < indices.size() / 3; ++t)
    before.insert({key(vertices[indices[t * 3]]), key(vertices[indices[t * 3 + 1]]), key(vertices[indices[t * 3 + 2]]),
                   t * 3 < casters});

  const ChunkedMesh out = chunkMesh(vertices, indices, casters, 12);
  ASSERT_GE(out.chunks.size(), 5u);
  uint32_t nextIndex = 0;
  for (const StaticChunk& c : out.chunks) {
    EXPECT_EQ(c.firstIndex, nextIndex) << "chunks follow each other without gaps";
    nextIndex += c.indexCount;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; i += 3) {
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = out.indices[i + uint32_t(k)];
        EXPECT_GE(v, c.firstVertex);
        EXPECT_LE(v, c.lastVertex);
        const glm::vec3 p = toGlm(out.vertices[v].position);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, c.min)) && glm::all(glm::lessThanEqual(p, c.max)));
      }
      after.insert({key(out.vertices[out.indices[i]]), key(out.vertices[out.indices[i + 1]]),
                    key(out.vertices[out.indices[i + 2]]), i < c.firstIndex + c.casterIndices});
    }
  }
  EXPECT_EQ(nextIndex, out.indices.size());
  EXPECT_EQ(after, before) << "the same triangles, each keeping whether it casts a shadow";
  EXPECT_GT(out.vertices.size(), vertices.size()) << "edges shared across a border are stored in both chunks";
  EXPECT_TRUE(chunkMesh({}, {}, 0, 12).chunks.empty());
}

TEST(StaticChunks, FrustumDropsOnlyBoxesWhollyOutsideTheView) {
  // Looking along +Z from the origin, 90 degrees wide and high, out to 100 m.
  const glm::mat4 viewProj = projectionMatrix(90, 1, 0.1f, 100) * viewMatrix({0, 0, 0}, Quat::identity());
  const Frustum f = Frustum::fromMatrix(viewProj);
  struct Case {
    glm::vec3 min, max;
    bool kept;
  } cases[] = {
      {{-1, -1, 5}, {1, 1, 6}, true},        // straight ahead
      {{-1, -1, -6}, {1, 1, -5}, false},     // behind
      {{9, -1, 10}, {30, 1, 11}, true},      // reaching in from the right edge only
      {{12, -1, 10}, {30, 1, 11}, false},    // just right of the edge
      {{-1, -1, 150}, {1, 1, 160}, false},   // beyond the far plane
      {{-50, -50, -50}, {50, 50, 50}, true}, // the camera inside
  };
  for (const Case& c : cases) EXPECT_EQ(f.mayContain(c.min, c.max), c.kept) << c.min.x << " " << c.min.z;
}

namespace eng::test {

// A red wall runs across the whole view and beyond both sides, over a floor of many chunks:
// the chunks at the screen's edges hold triangles whose centres are outside the view, and
// dropping one would show floor or sky where the wall should be.
TEST_F(RenderTest, ViewCullingDrawsTheSamePictureAsDrawingEverything) {
  if (!open()) return;
  // Without clouds: they drift between frames.
  engine.app().setQualityLevel(0);
  addCamera();
  addMesh("Floor", MeshShape::Plane, {}, {140, 1, 140}, Color::rgb(110, 150, 90), true);
  addMesh("Wall", MeshShape::Box, {0, 1.5f, 14}, {120, 3, 0.5f}, Color::rgb(200, 30, 30), true);
  for (int i = 0; i < 24; ++i)
    addMesh("Post", MeshShape::Box, {float(i % 6) * 20 - 50, 1, float(i / 6) * 20 - 50}, {1, 2, 1},
            Color::rgb(60, 60, 200), true);

  renderer().setViewCulling(false);
  const Frame whole = renderFrame();
  EXPECT_EQ(renderer().stats().staticChunksDrawn, renderer().stats().staticChunks);
  renderer().setViewCulling(true);
  const Frame culled = renderFrame();
  EXPECT_LT(renderer().stats().staticChunksDrawn, renderer().stats().staticChunks / 2)
      << "the chunks behind the camera are not drawn";

  int redAtLeft = 0, redAtRight = 0;
  for (int y = 0; y < culled.height; ++y) redAtLeft += isRed(culled.at(0, y)), redAtRight += isRed(culled.at(culled.width - 1, y));
  EXPECT_GT(redAtLeft, 0) << "the wall reaches the left edge";
  EXPECT_GT(redAtRight, 0) << "the wall reaches the right edge";
  EXPECT_TRUE(whole.pixels == culled.pixels) << "culling changed the picture";
}

}  // namespace eng::test
