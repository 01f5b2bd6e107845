#pragma once
// The arm between what a camera watches and the camera: as long as it can be without a
// wall on the way. Shared by the on-foot and the car cameras, so both keep the same rule:
// a ball swept from the watched point towards the wanted place, the camera pulled in at
// once in front of whatever it touches, and eased back out when the way is open again.
// A ball that starts touching a solid (the watched point against or inside a wall) counts as
// blocked at once: the camera then sits at the watched point, never behind the wall.
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace game {

struct CameraBoom {
  /// Radius of the ball kept free between the watched point and the camera, metres: under the
  /// character's own radius, so the ball never starts inside the wall the character stands at.
  float probeRadius = 0.2f;
  /// Metres per second the arm grows back once a wall is out of the way.
  float easeOutSpeed = 4;
  /// Layers that block the view.
  eng::LayerMask blockers = 0;
  /// Whether the ViewBlockers of the scene (trees' crowns) block it too.
  bool viewBlockers = false;

  /// Where the camera goes this frame: from `from` towards `wanted`, no further than is clear;
  /// `snap` takes the clear length at once (a cut).
  eng::Vec3 place(eng::Vec3 from, eng::Vec3 wanted, float dt, bool snap);
  /// How far from `from` towards `wanted` is clear, metres (the length `place` would take at once).
  float clearLength(eng::Vec3 from, eng::Vec3 wanted) const;
  /// The arm's length now, metres.
  float length() const { return length_; }

 private:
  float length_ = 0;
};

}  // namespace game
