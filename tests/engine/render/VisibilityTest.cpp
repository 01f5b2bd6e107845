// What the culling leaves out must be what the picture does not show: each scene is drawn
// with culling and without, and the two pictures must be the same to the pixel, while the
// culled frame draws fewer triangles. The red box is what must stay in sight.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/render/RenderFixture.h"

namespace eng::test {

namespace {

const Color kWall = Color::rgb(200, 200, 190);
const Color kRed = Color::rgb(220, 20, 20);

int reds(const Frame& f) { return f.count(0, 0, f.width, f.height, isRed); }

}  // namespace

class VisibilityTest : public RenderTest {
 protected:
  struct Drawn {
    Frame frame;
    size_t statics = 0, moving = 0;
  };
  Drawn draw(bool culling) {
    renderer().setViewCulling(culling);
    Drawn d{renderFrame(), renderer().stats().staticTrianglesDrawn, renderer().stats().movingTrianglesDrawn};
    return d;
  }
  /// Draws the scene both ways; the pictures must agree and culling must have left something
  /// out. Returns the culled picture.
  Frame sameEitherWay(const std::string& what) {
    const Drawn whole = draw(false), culled = draw(true);
    EXPECT_TRUE(whole.frame.pixels == culled.frame.pixels) << what << ": culling changed the picture";
    EXPECT_LT(culled.statics + culled.moving, whole.statics + whole.moving) << what << ": nothing was left out";
    return culled.frame;
  }
  void floor() { addMesh("Floor", MeshShape::Plane, {}, {80, 1, 80}, Color::rgb(110, 150, 90), true); }
  /// A wall across z = `z`, 4 m high, from x -20 to 20 with an opening from `x0` to `x1`
  /// between heights `y0` and `y1`.
  void wallWithOpening(float z, float x0, float x1, float y0, float y1) {
    addMesh("WallLeft", MeshShape::Box, {(x0 - 20) * 0.5f, 2, z}, {x0 + 20, 4, 0.3f}, kWall, true);
    addMesh("WallRight", MeshShape::Box, {(x1 + 20) * 0.5f, 2, z}, {20 - x1, 4, 0.3f}, kWall, true);
    addMesh("Head", MeshShape::Box, {(x0 + x1) * 0.5f, (y1 + 4) * 0.5f, z}, {x1 - x0, 4 - y1, 0.3f}, kWall, true);
    if (y0 > 0) addMesh("Sill", MeshShape::Box, {(x0 + x1) * 0.5f, y0 * 0.5f, z}, {x1 - x0, y0, 0.3f}, kWall, true);
  }
};

// A window 1.2 m wide at eye height in the wall before the camera: the box in the room
// behind it shows through the glassless opening, the rest of the room stays behind the wall.
TEST_F(VisibilityTest, WhatAWindowShowsIsDrawn) {
  if (!open()) return;
  engine.app().setQualityLevel(0);
  addCamera();
  floor();
  wallWithOpening(4, -0.6f, 0.6f, 1.0f, 2.2f);
  addMesh("Seen", MeshShape::Box, {0, 1.4f, 9}, {1, 1, 1}, kRed, true);
  addMesh("Behind", MeshShape::Box, {8, 1, 12}, {2, 2, 2}, Color::rgb(20, 20, 220), true);
  EXPECT_GT(reds(sameEitherWay("window")), 30);
  EXPECT_TRUE(errors.empty());
}

// Two walls one behind the other, their doorways offset: the box is seen only along the
// narrow line through both.
TEST_F(VisibilityTest, ARoomSeenThroughTwoDoorsIsDrawn) {
  if (!open()) return;
  engine.app().setQualityLevel(0);
  addCamera();
  floor();
  wallWithOpening(4, -1, 1, 0, 2.4f);
  wallWithOpening(10, 1, 3, 0, 2.4f);
  addMesh("Seen", MeshShape::Box, {1.8f, 0.6f, 16}, {0.6f, 1.2f, 0.6f}, kRed, true);
  EXPECT_GT(reds(sameEitherWay("two doors")), 3);
  EXPECT_TRUE(errors.empty());
}

// A person (a moving box) behind a solid wall is left out, and shows in the very frame it
// steps out from behind it.
TEST_F(VisibilityTest, APersonSteppingOutFromBehindAWallShowsAtOnce) {
  if (!open()) return;
  engine.app().setQualityLevel(0);
  addCamera();
  floor();
  addMesh("Wall", MeshShape::Box, {0, 2, 4}, {8, 4, 0.3f}, kWall, true);
  MeshRenderer& person = addMesh("Person", MeshShape::Box, {0, 0.9f, 8}, {0.5f, 1.8f, 0.4f}, kRed);
  EXPECT_EQ(reds(sameEitherWay("behind the wall")), 0);
  EXPECT_EQ(renderer().stats().movingTrianglesDrawn, 0u) << "the hidden person is drawn";
  person.object().setPosition({7, 0.9f, 8});
  renderer().setViewCulling(true);
  const Frame out = renderFrame();
  EXPECT_GT(renderer().stats().movingTrianglesDrawn, 0u);
  EXPECT_GT(reds(out), 30) << "the person came out late";
  renderer().setViewCulling(false);
  EXPECT_TRUE(renderFrame().pixels == out.pixels);
  EXPECT_TRUE(errors.empty());
}

}  // namespace eng::test
