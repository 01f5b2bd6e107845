// Where world sounds come from: what a foot stands on, and how loud and to which
// side a placed source is heard.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystemImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "game/sound/WorldSounds.h"

namespace {

TEST(WorldSoundsTest, TheFootHearsTheHighestFloorUnderItNotATableAbove) {
  const std::vector<FloorPatch> floors = {
      {-50, 50, -50, 50, 0.0f, sfx::Ground::Hard},    // paving
      {0, 10, 0, 10, 0.02f, sfx::Ground::Tiles},      // a corridor's floor on it
      {2, 4, 2, 4, 0.75f, sfx::Ground::Wood},         // a desk (not to be stood on from the floor)
  };
  const struct {
    float x, z, footY;
    sfx::Ground expected;
  } cases[] = {
      {-20, -20, 0.0f, sfx::Ground::Hard}, {5, 5, 0.02f, sfx::Ground::Tiles}, {3, 3, 0.02f, sfx::Ground::Tiles},
      {3, 3, 0.75f, sfx::Ground::Wood},    {80, 80, 0.0f, sfx::Ground::Grass},
  };
  for (const auto& c : cases) EXPECT_EQ(groundAt(floors, c.x, c.z, c.footY), c.expected) << c.x << "," << c.z;
}

TEST(WorldSoundsTest, PlacedSourcesFadeWithDistanceAndPanToTheirSide) {
  eng::Engine engine;
  eng::AudioSource* source = nullptr;
  eng::Object* o = nullptr;
  engine.buildObjects([&](eng::Engine& e) {
    o = &e.createObject("Car");
    source = &o->addComponent<eng::AudioSource>();
  });
  source->spatial = true;
  source->minDistance = 3;
  source->maxDistance = 40;
  eng::AudioSystem::Impl::Listener ear{true, {0, 0, 0}, {1, 0, 0}};
  auto at = [&](eng::Vec3 p) {
    o->setPosition(p);
    return eng::AudioSystem::Impl::place(*source, ear);
  };
  EXPECT_FLOAT_EQ(at({0, 0, 2}).gain, 1) << "within the near distance: full";
  const float mid = at({0, 0, 12}).gain, far = at({0, 0, 30}).gain;
  EXPECT_LT(mid, 0.4f);
  EXPECT_GT(mid, far);
  EXPECT_GT(far, 0.0f);
  EXPECT_FLOAT_EQ(at({0, 0, 41}).gain, 0) << "past the far distance: silent";
  EXPECT_GT(at({10, 0, 0}).side, 0.9f) << "to the right";
  EXPECT_LT(at({-10, 0, 1}).side, -0.9f) << "to the left";
  source->spatial = false;
  EXPECT_FLOAT_EQ(at({0, 0, 30}).gain, 1) << "an unplaced source is heard as it is";
}

}  // namespace
