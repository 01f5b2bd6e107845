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

// Looking along +Z from the origin; a solid wall facing the camera at z = 10, 10 m wide and
// 6 m high, and whatever else a case adds.
TEST(OccluderRaster, HidesOnlyBoxesWhollyBehindSolidCover) {
  const glm::mat4 viewProj = projectionMatrix(90, 16.0f / 9.0f, 0.1f, 100) * viewMatrix({0, 0, 0}, Quat::identity());
  auto wall = [](float x0, float x1, float z, float facing) {
    return OccluderFace{{(x0 + x1) / 2, 0, z}, {(x1 - x0) / 2, 0, 0}, {0, 3, 0}, {0, 0, facing}};
  };
  const OccluderFace whole = wall(-5, 5, 10, -1);
  // A wall at 45 degrees that runs back past the camera: only its part in front may cover.
  const OccluderFace slanted{{0, 0, 10}, glm::vec3(1, 0, -1) * (30 / std::sqrt(2.0f)), {0, 3, 0},
                             glm::normalize(glm::vec3(-1, 0, -1))};
  struct Case {
    const char* what;
    std::vector<OccluderFace> faces;
    glm::vec3 min, max;
    bool hidden;
  } cases[] = {
      {"behind the wall", {whole}, {-1, -1, 15}, {1, 1, 17}, true},
      {"behind, reaching past its edge", {whole}, {3, -1, 15}, {8, 1, 17}, false},
      {"in front of the wall", {whole}, {-1, -1, 5}, {1, 1, 6}, false},
      {"through the wall's plane", {whole}, {-1, -1, 9}, {1, 1, 11}, false},
      {"behind the back of a wall", {wall(-5, 5, 10, 1)}, {-1, -1, 15}, {1, 1, 17}, false},
      {"behind a doorway", {wall(-5, -0.5f, 10, -1), wall(0.5f, 5, 10, -1)}, {-0.2f, -1, 15}, {0.2f, 1, 17}, false},
      {"behind the wall beside the doorway", {wall(-5, -0.5f, 10, -1), wall(0.5f, 5, 10, -1)}, {2, -1, 15},
       {3, 1, 17}, true},
      // A crack far thinner than a pixel shows specks at most: closed, as two walls side by side.
      {"behind a crack far thinner than a pixel", {wall(-5, -0.005f, 10, -1), wall(0.005f, 5, 10, -1)},
       {-1, -1, 15}, {1, 1, 17}, true},
      {"behind two walls meeting edge to edge", {wall(-5, 0.3f, 10, -1), wall(0.3f, 5, 10, -1)}, {-1, -1, 15},
       {1, 1, 17}, true},
      {"behind a slanting seam",
       {{{-2.5f, 0, 10}, {2.5f, 0, 0}, {0.5f, 3, 0}, {0, 0, -1}}, {{2.5f, 0, 10}, {2.5f, 0, 0}, {0.5f, 3, 0}, {0, 0, -1}}},
       {-1, -1, 15}, {1, 1, 17}, true},
      {"behind a gap two pixels wide", {wall(-5, -0.05f, 10, -1), wall(0.05f, 5, 10, -1)}, {-1, -1, 15},
       {1, 1, 17}, false},
      {"around the camera", {whole}, {-1, -1, -1}, {1, 1, 17}, false},
      {"wholly off the screen", {}, {-1, 40, 15}, {1, 42, 17}, true},
      {"behind a wall that reaches behind the camera", {slanted}, {-5, -1, 20}, {-4, 1, 21}, true},
      {"in front of that wall", {slanted}, {-5, -1, 12}, {-4, 1, 13}, false},
  };
  OccluderRaster raster;
  for (const Case& c : cases) {
    raster.begin(viewProj, {0, 0, 0});
    for (const OccluderFace& f : c.faces) raster.addFace(f);
    EXPECT_EQ(raster.hides(c.min, c.max), c.hidden) << c.what;
  }
}

TEST(OccluderRaster, BoxFacesFaceOutwards) {
  std::vector<OccluderFace> faces;
  // Turned and stretched, as a wall piece's matrix gives its half edges.
  const glm::vec3 centre(3, 1, -2), a(0.6f, 0, 0.8f), b(0, 2, 0), d(-4.0f, 0, 3.0f);
  appendBoxFaces(centre, a, b, d, faces);
  ASSERT_EQ(faces.size(), 6u);
  for (const OccluderFace& f : faces) {
    EXPECT_GT(glm::dot(f.normal, f.centre - centre), 0.1f);
    EXPECT_NEAR(glm::dot(f.normal, f.halfU), 0, 1e-5f);
    EXPECT_NEAR(glm::dot(f.normal, f.halfV), 0, 1e-5f);
  }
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

// A wall with a doorway in front of the camera, a red box seen through the doorway and a
// blue one behind the solid part, each in a chunk of its own over a floor of many chunks.
// Chunks hidden behind the wall are skipped; what shows through the doorway is drawn from
// the first frame it lines up with the camera, and the picture is the one drawing
// everything gives.
TEST_F(RenderTest, ChunksBehindSolidWallsAreSkippedAndDoorwaysStillShowWhatIsBehind) {
  if (!open()) return;
  engine.app().setQualityLevel(0);
  Camera& camera = addCamera();
  addMesh("Floor", MeshShape::Plane, {}, {140, 1, 140}, Color::rgb(110, 150, 90), true);
  // The doorway runs from x -3 to -1, 2.4 m high, in a wall 4 m high at z = 4.
  addMesh("WallLeft", MeshShape::Box, {-16.5f, 2, 4}, {27, 4, 0.3f}, Color::rgb(200, 200, 190), true);
  addMesh("WallRight", MeshShape::Box, {14.5f, 2, 4}, {31, 4, 0.3f}, Color::rgb(200, 200, 190), true);
  addMesh("Lintel", MeshShape::Box, {-2, 3.2f, 4}, {2, 1.6f, 0.3f}, Color::rgb(200, 200, 190), true);
  addMesh("Seen", MeshShape::Box, {-5, 1, 20}, {2, 2, 2}, Color::rgb(220, 20, 20), true);
  addMesh("Hidden", MeshShape::Box, {10, 1, 20}, {2, 2, 2}, Color::rgb(20, 20, 220), true);
  auto reds = [](const Frame& f) { return f.count(0, 0, f.width, f.height, isRed); };

  renderer().setViewCulling(false);
  const Frame whole = renderFrame();
  renderer().setViewCulling(true);
  const Frame culled = renderFrame();
  EXPECT_GT(renderer().stats().staticChunksHidden, 0u) << "the chunks behind the solid wall are skipped";
  EXPECT_GT(reds(culled), 20) << "the red box shows through the doorway";
  EXPECT_TRUE(whole.pixels == culled.pixels) << "skipping hidden chunks changed the picture";

  // A step to the right puts the wall between the camera and the red box...
  camera.object().setPosition({4, 1.6f, -6});
  const Frame aside = renderFrame();
  renderer().setViewCulling(false);
  EXPECT_TRUE(renderFrame().pixels == aside.pixels);
  EXPECT_EQ(reds(aside), 0);
  renderer().setViewCulling(true);
  // ...and a step back shows it again in the very next frame.
  camera.object().setPosition({0, 1.6f, -6});
  const Frame back = renderFrame();
  EXPECT_TRUE(back.pixels == whole.pixels) << "the room behind the doorway came back late";
  EXPECT_TRUE(errors.empty());
}

// Faces that lie inside a solid static box, looking into it, are never seen and not drawn:
// a panel's back against its wall, a box's underside on the box it stands on. Faces that
// only touch from outside, twins of the same box and anything against glass are kept. Each
// box here is smaller than a grid cell, so it is 12 triangles whole.
TEST_F(RenderTest, FacesBuriedInSolidBoxesAreNotDrawn) {
  if (!open()) return;
  engine.app().setQualityLevel(0);
  addCamera();
  const Color grey = Color::rgb(180, 180, 180);
  auto wallAndPanel = [&](float x, float gap) {
    addMesh("Wall", MeshShape::Box, {x, 0.45f, 0}, {0.9f, 0.9f, 0.3f}, grey, true);
    return &addMesh("Panel", MeshShape::Box, {x, 0.45f, -0.2f - gap}, {0.5f, 0.5f, 0.1f}, grey, true);
  };
  wallAndPanel(0, 0);        // flush: the panel's back is buried
  wallAndPanel(5, 0.01f);    // a centimetre off the wall: kept
  for (int i = 0; i < 2; ++i) addMesh("Twin", MeshShape::Box, {10, 0.45f, 0}, {0.9f, 0.9f, 0.3f}, grey, true);
  addMesh("Glass", MeshShape::Box, {15, 0.45f, 0}, {0.9f, 0.9f, 0.3f}, grey, true).material = Material::Glass;
  addMesh("Panel", MeshShape::Box, {15, 0.45f, -0.2f}, {0.5f, 0.5f, 0.1f}, grey, true);
  addMesh("Base", MeshShape::Box, {20, 0.05f, 0}, {0.9f, 0.1f, 0.9f}, grey, true);
  addMesh("Crate", MeshShape::Box, {20, 0.35f, 0}, {0.5f, 0.5f, 0.5f}, grey, true);  // its underside is buried

  renderer().setViewCulling(false);
  renderFrame();
  EXPECT_EQ(renderer().stats().staticTrianglesDrawn, 10u * 12 - 2 * 2);
  EXPECT_TRUE(errors.empty());
}

}  // namespace eng::test
