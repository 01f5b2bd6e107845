#pragma once
// The arithmetic of guiding the player: which goal the level is at, the way
// there along the navigation path, and where a goal off the screen is pointed
// at from the screen's edge. Plain functions and values, so they can be tested
// without a scene.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/level/LevelGoal.h"

namespace eng {
class Object;
}
class VELevelParameters;

namespace game::hud {

/// What the player is heading for now, the goal the autopilot also steers to.
using GoalChoice = LevelGoal;

/// The current goal of the running `level`.
inline GoalChoice currentGoal(VELevelParameters& level) { return currentLevelGoal(level); }

/// A planned way to a goal: the corners from where it was planned, and how far along it the
/// mover has got.
class GuidePath {
 public:
  /// Plans from `from` to `to` on the navigation mesh (a straight line without one). The
  /// walk ends in the goal's middle, not at the nearest mesh point.
  void plan(eng::Vec3 from, eng::Vec3 to);
  /// Moves on past the corners the mover at `at` has reached (within `reach` metres).
  void advance(eng::Vec3 at, float reach);
  /// The corner the mover walks towards next; the goal itself on the last leg.
  eng::Vec3 nextCorner() const { return corners_.empty() ? eng::Vec3{} : corners_[next_]; }
  /// Metres left from `at` along the path (ground plane).
  float remaining(eng::Vec3 at) const;
  /// How far `at` is from the leg it walks (ground plane, metres): leaving the path shows here.
  float offPath(eng::Vec3 at) const;
  bool empty() const { return corners_.empty(); }
  const std::vector<eng::Vec3>& corners() const { return corners_; }
  size_t nextIndex() const { return next_; }

 private:
  std::vector<eng::Vec3> corners_;
  size_t next_ = 0;
};

/// Which screen edge an edge marker sits on.
enum class ScreenSide { None, Left, Right, Top, Bottom };

/// Where to point at a goal from the screen's edge.
struct EdgeMarker {
  /// The goal is in view (in front of the camera and inside the inset screen): no marker.
  bool onScreen = false;
  /// Direction of the goal on the screen, degrees: 0 right, 90 up, 180 left, -90 down.
  float angle = 0;
  ScreenSide side = ScreenSide::None;
  /// Marker position in normalised screen coordinates: -1..1 across, -1 (bottom) .. 1 (top).
  eng::Vec2 position;
};

/// The edge marker for a goal at `goal` seen by a camera at `cameraPosition` turned
/// `cameraRotation` (+Z forward) with a vertical field of view `fovYDegrees`, on a screen
/// `aspect` = width / height. The marker stays `inset` (0..1 of the half screen) inside the
/// edges; a goal within that inset border counts as off screen. With `from` (a point in view,
/// such as the guide arrow) a goal in front of the camera is pointed at along the line from that
/// point, a goal behind it from the screen's middle.
EdgeMarker edgeMarkerFor(eng::Vec3 cameraPosition, eng::Quat cameraRotation, float fovYDegrees, float aspect,
                         eng::Vec3 goal, float inset = 0.1f, const eng::Vec3* from = nullptr);

/// Formats seconds as m:ss ("0:07", "1:42"); negative reads as 0.
std::string minutesSeconds(double seconds);

}  // namespace game::hud
