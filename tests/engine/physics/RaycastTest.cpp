#include <gtest/gtest.h>

#include <string>

#include "PhysicsTestScene.h"
#include "engine/core/Visual.h"

using namespace eng;
using namespace eng::test;

namespace {

constexpr int kWallsLayer = 8;

// Along +Z from the origin: a box on layer 8 at z = 2, a trigger at z = 4, a default box at z = 6.
class RaycastTest : public ::testing::Test {
 protected:
  // The layer is set before the one step, so the tests start with a scene that has already been
  // simulated with its final layers.
  RaycastTest() {
    layered = &scene.box("Layered", {0, 0, 2}, {1, 1, 1});
    layered->object().setLayer(kWallsLayer);
    scene.box("Zone", {0, 0, 4}, {1, 1, 1}, true);
    plain = &scene.box("Plain", {0, 0, 6}, {1, 1, 1});
    scene.steps(1);
  }
  // The direction has length 1, so distances are in metres, and the default range reaches well
  // past the last box.
  bool cast(LayerMask mask, RaycastHit& hit, float maxDistance = 100) {
    return scene.physics->raycast({0, 0, 0}, {0, 0, 1}, hit, maxDistance, mask);
  }
  PhysicsScene scene;
  BoxCollider* layered = nullptr;
  BoxCollider* plain = nullptr;
};

TEST_F(RaycastTest, HitsTheNearestColliderOnTheMaskAndSkipsTriggers) {
  struct Case {
    LayerMask mask;
    Collider* expected;
    float distance;
  };
  // A mask has one bit for each layer. Distances are to the near face, half a metre before the
  // centre: 2 - 0.5 = 1.5 and 6 - 0.5 = 5.5. No box is on layer 3, and a mask of 0 selects no
  // layer.
  const Case cases[] = {
      {kAllLayers, layered, 1.5f},
      {1u << kWallsLayer, layered, 1.5f},
      {1u << kDefaultLayer, plain, 5.5f},  // the trigger at z = 4 is skipped
      {1u << 3, nullptr, 0},
      {0, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = cast(c.mask, hit);
    EXPECT_EQ(got, c.expected != nullptr) << "mask " << c.mask;
    // Without a hit there is nothing to compare, and a wrong result has already been reported
    // above.
    if (!got || !c.expected) continue;
    EXPECT_EQ(hit.collider, c.expected) << "mask " << c.mask;
    EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // The ray starts at z = 0 and runs along z, so the hit point's z equals the distance.
    EXPECT_NEAR(hit.point.z, c.distance, 0.01f);
  }
}

TEST_F(RaycastTest, StopsAtMaxDistance) {
  RaycastHit hit;
  // The face at 5.5 lies between the two ranges tried here.
  EXPECT_FALSE(cast(1u << kDefaultLayer, hit, 5.0f));
  EXPECT_TRUE(cast(1u << kDefaultLayer, hit, 6.0f));
}

TEST_F(RaycastTest, InactiveObjectTakesNoPartUntilActiveAgain) {
  RaycastHit hit;
  // One box is switched off through its object and the other through its component; both must drop
  // out of the very next cast.
  layered->object().setActive(false);
  ASSERT_TRUE(cast(kAllLayers, hit));
  EXPECT_EQ(hit.collider, plain);
  plain->setEnabled(false);
  EXPECT_FALSE(cast(kAllLayers, hit));
  layered->object().setActive(true);
  plain->setEnabled(true);
  ASSERT_TRUE(cast(kAllLayers, hit));
  EXPECT_EQ(hit.collider, layered);
}

TEST_F(RaycastTest, FollowsAStaticColliderMovedByGameCode) {
  layered->object().setPosition({0, 0, 10});
  RaycastHit hit;
  ASSERT_TRUE(cast(1u << kWallsLayer, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 0.01f);
  // Through its parent, too.
  Object& holder = scene.engine.createObject("Holder");
  // The holder is still at the origin, so the box stays at z = 10. Moving the holder to 2 then
  // puts it at 12, with its face at 11.5.
  layered->object().setParent(&holder);
  holder.setPosition({0, 0, 2});
  ASSERT_TRUE(cast(1u << kWallsLayer, hit));
  EXPECT_NEAR(hit.distance, 11.5f, 0.01f);
  // And through a grandparent, after steps in which nothing moved.
  Object& building = scene.engine.createObject("Building");
  holder.setParent(&building);
  scene.engine.runFrames(3);
  // The box goes from z = 12 to 8, so its near face is at 7.5.
  building.setPosition({0, 0, -4});
  ASSERT_TRUE(cast(1u << kWallsLayer, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 0.01f);
}

// A ball touches sooner than a ray, and things beside the line that a ray misses.
TEST_F(RaycastTest, SphereCastStopsTheBallBeforeWhatItWouldTouch) {
  struct Case {
    Vec3 origin;
    LayerMask mask;
    Collider* expected;
    float distance;
  };
  const Case cases[] = {
      {{0, 0, 0}, kAllLayers, layered, 1.2f},           // box face at 1.5, ball radius 0.3
      {{0.7f, 0, 0}, kAllLayers, layered, 1.28f},       // grazes the edge: 1.5 - sqrt(0.3^2 - 0.2^2)
      {{1.0f, 0, 0}, kAllLayers, nullptr, 0},           // clear by 0.2
      {{0, 0, 0}, 1u << kDefaultLayer, plain, 5.2f},    // through the trigger
      {{0, 0, 1.6f}, 1u << kWallsLayer, nullptr, 0.0f}, // starts inside: hit at once
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = scene.physics->sphereCast(c.origin, 0.3f, {0, 0, 1}, hit, 100, c.mask);
    SCOPED_TRACE("from x " + std::to_string(c.origin.x) + " z " + std::to_string(c.origin.z));
    if (c.origin.z > 1.5f) {
      EXPECT_TRUE(got);
      EXPECT_EQ(hit.distance, 0);
      EXPECT_TRUE(scene.physics->checkSphere(c.origin, 0.3f, c.mask));
      continue;
    }
    EXPECT_EQ(got, c.expected != nullptr);
    if (!got || !c.expected) continue;
    EXPECT_EQ(hit.collider, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 0.03f);
  }
  // Wholly inside and heading out towards open space: still a hit at once, or a camera backing
  // out from a head pressed into a wall would be put behind the wall.
  for (Vec3 out : {Vec3{0, 0, -1}, Vec3{0, 1, 0}, Vec3{1, 0, 0}}) {
    RaycastHit hit;
    EXPECT_TRUE(scene.physics->sphereCast({0, 0, 2}, 0.2f, out, hit, 10, 1u << kWallsLayer)) << out.x << out.y << out.z;
    EXPECT_EQ(hit.distance, 0);
  }
  EXPECT_FALSE(scene.physics->checkSphere({0, 0, 0}, 0.3f));
  EXPECT_FALSE(scene.physics->checkSphere({0, 0, 4}, 0.3f)) << "triggers are not solid";
}

TEST(MeshCollider, TakesTheRendererShapeAndFailsWithoutOne) {
  PhysicsScene scene;
  std::string errors;
  // The listener is set before the colliders are added, because no step runs between adding them
  // and checking `errors`.
  scene.engine.trace().setListener([&](const std::string& line) {
    if (line.find("\"error\"") != std::string::npos) errors += line;
  });
  Object& pillar = scene.engine.createObject("Pillar");
  pillar.setPosition({0, 0, 5});
  auto& r = pillar.addComponent<MeshRenderer>();
  // The renderer gets its shape and size before the collider is added, so that there is a shape to
  // take.
  r.shape = MeshShape::Box;
  r.size = {2, 2, 2};
  auto& good = pillar.addComponent<MeshCollider>();
  Object& empty = scene.engine.createObject("Empty");
  empty.setPosition({0, 0, 2});
  auto& bad = empty.addComponent<MeshCollider>();

  EXPECT_TRUE(good.valid());
  EXPECT_FALSE(bad.valid());
  EXPECT_NE(errors.find("Empty"), std::string::npos) << errors;
  RaycastHit hit;
  // Empty stands at z = 2, before the pillar on the ray's path, so hitting the pillar at 5 - 1 = 4
  // also shows that the failed collider takes no part.
  ASSERT_TRUE(scene.physics->raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, &good);
  EXPECT_NEAR(hit.distance, 4, 0.01f);
  EXPECT_EQ(scene.physics->colliderCount(), 1u);
}

}  // namespace
