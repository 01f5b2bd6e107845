#pragma once
// The campus car as one rigged mesh: a rounded body with a cabin, glass, bumpers,
// head and tail lights, a steering wheel inside, and four wheels on bones of their
// own, so they can roll and the front pair steer.
#include <memory>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkinnedMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"

namespace game::cast {

enum CarBone : uint8_t { kCarBody, kSteerFL, kSteerFR, kWheelFL, kWheelFR, kWheelRL, kWheelRR, kCarBoneCount };

struct CarShape {
  float wheelRadius = 0.34f;
  /// Front axle ahead of and rear axle behind the car's origin, metres.
  float frontAxleZ = 1.28f, rearAxleZ = -1.22f;
  float trackHalf = 0.8f;
  /// Where the driver sits relative to the car's origin (hips over the seat).
  eng::Vec3 driverSeat{-0.36f, 0.19f, -0.38f};
};

struct CarRig {
  std::shared_ptr<const eng::anim::Skeleton> skeleton;
  std::shared_ptr<const eng::anim::SkinnedMesh> mesh;
};

/// The car in `paint`, its origin on the ground between the wheels, facing +Z.
CarRig buildCarRig(eng::Color paint, const CarShape& shape = {});

/// Shows `car` as the rigged car in `paint` and seats an inactive "Driver" in it (a person
/// in the "Sit" state, for whoever rides to be dressed as). Returns the driver.
eng::Object& addCarBody(eng::Engine& e, eng::Object& car, eng::Color paint, const CarShape& shape = {});

}  // namespace game::cast
