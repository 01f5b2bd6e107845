// The car in the real campus: along the yard's south railing at a glancing angle it slides on,
// turned along it; and driving through the sports ground's walkers, nobody is ever inside the
// car's body, and the car is not held up by them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/level/CarDriveControl.h"
#include "game/level/RandomWalk.h"
#include "game/level/SwitchState.h"
#include "tests/game/bot/CampusFixture.h"

using namespace eng;

namespace {

class CarInCampus : public CampusFixture {
 protected:
  CarDriveControl* ride(int level) {
    load(level, level);
    CarDriveControl* drive = levelObject().getComponentInChildren<CarDriveControl>();
    EXPECT_TRUE(drive);
    if (!drive) return nullptr;
    SwitchState::instance->disable(SwitchState::character);
    engine->tick();
    EXPECT_TRUE(drive->riding());
    return drive;
  }
};

// How far `p` lies outside the car's body on the ground (negative: inside), metres.
float outside(const Object& car, Vec3 p) {
  const BoxCollider* body = car.getComponent<BoxCollider>();
  const Quat heading = Quat::euler(0, car.eulerAngles().y, 0);
  Vec3 local = heading.conjugate() * (p - car.position() - heading * body->center);
  const float dx = std::fabs(local.x) - body->size.x / 2, dz = std::fabs(local.z) - body->size.z / 2;
  if (dx > 0 && dz > 0) return std::sqrt(dx * dx + dz * dz);
  return std::max(dx, dz);
}

TEST_F(CarInCampus, AlongTheSouthRailingAtTwentyDegreesTheCarSlidesOn) {
  CarDriveControl* drive = ride(3);  // the main gate's car, in the car park inside the railing
  ASSERT_TRUE(drive);
  Object& car = drive->object();
  car.setPosition({30, 0, -52});
  car.setRotation(Quat::euler(0, 250, 0));  // west, 20 degrees towards the railing at z = -55
  engine->runFor(0.3f);
  engine->input().setAxis("Vertical", InputSource::Script, 1);
  engine->runFor(2.2f);
  EXPECT_LT(car.position().x, 17) << "slid on along the railing";
  EXPECT_GT(car.position().z, -54.2f) << "not through it";
  EXPECT_GT(drive->speed(), 8);
  EXPECT_GT(car.eulerAngles().y, 260) << "turned along it";
}

TEST_F(CarInCampus, WalkersStepOutOfTheCarsWayAndNeverOverlapIt) {
  CarDriveControl* drive = ride(7);  // the sports ground: two friends walking to and fro
  ASSERT_TRUE(drive);
  Object& car = drive->object();
  std::vector<NavMeshAgent*> people;
  for (NavMeshAgent* a : engine->findObjectsOfType<NavMeshAgent>()) people.push_back(a);
  ASSERT_GE(people.size(), 2u);

  // Down the first walker's beat, from 10 m beyond its far end, at full throttle: it walks to and
  // fro along the very line the car takes.
  RandomWalk* walk = people[0]->object().getComponent<RandomWalk>();
  ASSERT_TRUE(walk);
  const Vec3 a = walk->walkingPoints[0]->position(), b = walk->walkingPoints[1]->position();
  Vec3 along = a - b;
  along.y = 0;
  along = along.normalized();
  car.setPosition(b - along * 10);
  car.setRotation(Quat::euler(0, std::atan2(along.x, along.z) * kRadToDeg, 0));
  engine->runFor(0.3f);
  engine->input().setAxis("Vertical", InputSource::Script, 1);
  float closest = 1e9f, slowest = 1e9f;
  for (int frame = 0; frame < 150; ++frame) {
    engine->tick();
    for (NavMeshAgent* a : people) {
      const float gap = outside(car, a->object().position()) - a->radius;
      closest = std::min(closest, gap);
      ASSERT_GT(gap, -0.02f) << a->object().name() << " inside the car at frame " << frame;
    }
    if (frame > 80) slowest = std::min(slowest, std::fabs(drive->speed()));
  }
  EXPECT_LT(closest, 1.0f) << "the drive went close by them";
  EXPECT_GT(slowest, 5) << "nobody held the car up";
}

}  // namespace
