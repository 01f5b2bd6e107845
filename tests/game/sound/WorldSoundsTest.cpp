// Where world sounds come from: what a foot stands on, and how loud and to which
// side a placed source is heard.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystemImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Visual.h"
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


// Walks each person along x at `speed`, m/s, from where it stands.
class Walk : public eng::Component {
 public:
  float speed = 1.4f;
  void update() override {
    object().setPosition(object().position() + eng::Vec3{speed * engine().time().deltaTime, 0, 0});
  }
};

// A walker's steps keep its gait: about two a second at a walk, a little quicker at a run, none
// standing; and in a crowd only the few nearest the listener (the player first) are heard.
TEST(WorldSoundsTest, StepsFollowEachWalkersGaitAndOnlyTheNearestFewAreHeard) {
  const struct {
    float speed, perSecondLow, perSecondHigh;
  } gaits[] = {{0, 0, 0}, {1.2f, 1.5f, 1.9f}, {1.5f, 1.9f, 2.3f}, {4.0f, 3.3f, 4.3f}};
  for (const auto& g : gaits) {
    SCOPED_TRACE("at " + std::to_string(g.speed) + " m/s");
    eng::Engine engine;
    engine.log().setEcho(false);
    GTFootsteps* steps = nullptr;
    engine.buildObjects([&](eng::Engine& e) {
      eng::Object& walker = e.createObject("Walker");
      walker.addComponent<eng::Humanoid>().heightMeters = 1.7f;
      walker.addComponent<Walk>().speed = g.speed;
      steps = &walker.addComponent<GTFootsteps>();
    });
    engine.runFor(1);  // settled into the stride
    const int before = steps->steps();
    engine.runFor(10);
    const float rate = float(steps->steps() - before) / 10;
    EXPECT_GE(rate, g.perSecondLow);
    EXPECT_LE(rate, g.perSecondHigh);
  }

  // A crowd of twenty around the listener, the player among the farthest of those in range.
  eng::Engine engine;
  engine.log().setEcho(false);
  std::vector<GTFootsteps*> crowd;
  GTWorldSounds* world = nullptr;
  engine.buildObjects([&](eng::Engine& e) {
    world = &e.createObject("WorldSounds").addComponent<GTWorldSounds>();
    eng::Object& ear = e.createObject("Ear");
    ear.setTag("MainCamera");
    ear.addComponent<eng::Camera>();
    for (int i = 0; i < 20; ++i) {
      eng::Object& w = e.createObject("Walker" + std::to_string(i));
      w.setPosition({float(i) * 1.5f + 2, 0, 0});  // 2 m to 30.5 m away
      w.addComponent<eng::Humanoid>();
      if (i == 5) w.setTag("Player");
      crowd.push_back(&w.addComponent<GTFootsteps>());
    }
  });
  engine.tick();
  world->chooseHeardWalkers();
  std::vector<int> heard;
  for (int i = 0; i < 20; ++i)
    if (crowd[size_t(i)]->heard) heard.push_back(i);
  EXPECT_EQ(heard, (std::vector<int>{0, 1, 5})) << "the player and the two nearest others";
  world->footstepVoices = 20;
  world->chooseHeardWalkers();
  int inRange = 0;
  for (GTFootsteps* f : crowd) inRange += f->heard;
  EXPECT_EQ(inRange, 7) << "with voices to spare, still none past 12 m";
}

}  // namespace
