/*
 * Derives wheel roll from the car's movement between updates and steering from the input axis,
 * then writes both into the rig's bone rotations.
 */
#include "game/scenes/campus/VECarWheels.h"

#include <cmath>

#include "engine/anim/RiggedMesh.h"
#include "engine/core/Engine.h"
#include "game/cast/CarBody.h"
#include "game/level/CarDriveControl.h"

void VECarWheels::update() {
  const eng::Vec3 at = object().position();
  // The first update only records the place; otherwise the distance from the origin would count as
  // rolling.
  if (!placed_) {
    placed_ = true;
    last_ = at;
  }
  // Forwards or backwards along the car's own axis: a car pushed sideways does not roll.
  const float along = eng::dot(at - last_, object().forward());
  last_ = at;
  // Distance over radius is the angle in radians: 0.34 m on a 0.34 m wheel adds about 57.3
  // degrees. The lower bound avoids dividing by zero.
  roll_ = std::fmod(roll_ + along / std::max(0.05f, wheelRadius) * eng::kRadToDeg, 360.0f);

  const CarDriveControl* drive = object().getComponent<CarDriveControl>();
  const float stick = drive && drive->riding() ? engine().input().getAxis("Horizontal") : 0;
  steer_ = eng::moveTowards(steer_, eng::clamp(stick, -1, 1) * maxSteerDegrees,
                            steerRate * engine().time().deltaTime);

  eng::RiggedMesh* rig = object().getComponent<eng::RiggedMesh>();
  if (!rig || rig->pose.local.size() < game::cast::kCarBoneCount) return;
  using namespace game::cast;
  rig->pose.local[kSteerFL] = rig->pose.local[kSteerFR] = eng::Quat::euler(0, steer_, 0);
  for (uint8_t w : {kWheelFL, kWheelFR, kWheelRL, kWheelRR}) rig->pose.local[w] = eng::Quat::euler(roll_, 0, 0);
}
