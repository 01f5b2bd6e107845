#include "game/hud/Guidance.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "game/core/GTConstants.h"
#include "game/level/CarDriveControl.h"
#include "game/level/SwitchState.h"
#include "game/level/VELevelParameters.h"

namespace game::hud {

namespace {

float flatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

// ---- the path

void GuidePath::plan(eng::Vec3 from, eng::Vec3 to) {
  corners_.clear();
  eng::Engine* engine = eng::Engine::active();
  eng::NavSystem* nav = engine ? engine->system<eng::NavSystem>() : nullptr;
  if (!nav || !nav->findPath(from, to, corners_) || corners_.empty()) corners_ = {from, to};
  // Takes the goal's x and z but keeps the height the path ended at.
  corners_.back() = {to.x, corners_.back().y, to.z};
  // Corner 0 is the start, so the walk heads for corner 1; a path of one corner has just the goal,
  // at index 0.
  next_ = corners_.size() > 1 ? 1 : 0;
}

// The last corner is never passed, so next_ stays a valid index however close the mover gets.
void GuidePath::advance(eng::Vec3 at, float reach) {
  while (next_ + 1 < corners_.size() && flatDistance(at, corners_[next_]) < reach) ++next_;
}

float GuidePath::remaining(eng::Vec3 at) const {
  if (corners_.empty()) return 0;
  float d = flatDistance(at, corners_[next_]);
  for (size_t i = next_ + 1; i < corners_.size(); ++i) d += flatDistance(corners_[i - 1], corners_[i]);
  return d;
}

float GuidePath::offPath(eng::Vec3 at) const {
  if (next_ == 0 || next_ >= corners_.size()) return 0;
  const eng::Vec3 a = corners_[next_ - 1], b = corners_[next_];
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  // Clamped to the ends of the leg; a leg of zero length is measured from its start instead of
  // dividing by zero.
  const float t = len2 > 0 ? eng::clamp01(((at.x - a.x) * dx + (at.z - a.z) * dz) / len2) : 0;
  return std::hypot(at.x - (a.x + dx * t), at.z - (a.z + dz * t));
}

// ---- the edge marker

EdgeMarker edgeMarkerFor(eng::Vec3 cameraPosition, eng::Quat cameraRotation, float fovYDegrees, float aspect,
                         eng::Vec3 goal, float inset, const eng::Vec3* from) {
  EdgeMarker m;
  const eng::Quat toCamera = cameraRotation.conjugate();
  const eng::Vec3 local = toCamera * (goal - cameraPosition);
  const float tanY = std::tan(eng::clamp(fovYDegrees, 1, 179) * eng::kDegToRad / 2);
  const float tanX = tanY * std::max(aspect, 0.01f);
  const float limit = 1 - eng::clamp(inset, 0, 0.9f);
  // Just in front of the lens a goal is as good as behind: its projection flies off anywhere.
  constexpr float kNearDepth = 0.1f;
  auto project = [&](eng::Vec3 l) { return eng::Vec2{l.x / (l.z * tanX), l.y / (l.z * tanY)}; };
  auto inside = [&](eng::Vec2 p) { return std::fabs(p.x) <= limit && std::fabs(p.y) <= limit; };
  eng::Vec2 d;
  if (local.z > kNearDepth) {
    d = project(local);
    if (inside(d)) {
      m.onScreen = true;
      m.position = d;
      m.angle = std::atan2(d.y, d.x * aspect) * eng::kRadToDeg;
      return m;
    }
    // From a point in view (the arrow on the ground): the line from it to the goal runs off the
    // screen where the goal lies, and a line on the ground stays a line on the screen, so the
    // marker points the way the arrow does.
    const eng::Vec3 start = from ? toCamera * (*from - cameraPosition) : eng::Vec3{};
    if (from && start.z > kNearDepth && inside(project(start))) {
      const eng::Vec2 a = project(start), way = d - a;
      float reach = 1e9f;
      bool across = true;
      if (std::fabs(way.x) > 1e-6f) reach = ((way.x > 0 ? limit : -limit) - a.x) / way.x;
      if (std::fabs(way.y) > 1e-6f) {
        const float up = ((way.y > 0 ? limit : -limit) - a.y) / way.y;
        if (up < reach) reach = up, across = false;
      }
      m.position = {a.x + way.x * reach, a.y + way.y * reach};
      m.side = across ? (way.x < 0 ? ScreenSide::Left : ScreenSide::Right) : (way.y < 0 ? ScreenSide::Bottom : ScreenSide::Top);
      m.angle = std::atan2(way.y, way.x * aspect) * eng::kRadToDeg;
      return m;
    }
  } else {
    // Behind: point the way the camera would turn to bring it round; straight behind reads
    // as "down", the way a player pulls the stick to turn about.
    d = {local.x / tanX, local.y / tanY};
    if (std::fabs(d.x) < 0.05f) d = {0, -1};
  }
  const float sx = std::fabs(d.x) > 1e-6f ? limit / std::fabs(d.x) : 1e9f;
  const float sy = std::fabs(d.y) > 1e-6f ? limit / std::fabs(d.y) : 1e9f;
  const float s = std::min(sx, sy);
  m.position = {d.x * s, d.y * s};
  m.side = sx <= sy ? (d.x < 0 ? ScreenSide::Left : ScreenSide::Right) : (d.y < 0 ? ScreenSide::Bottom : ScreenSide::Top);
  m.angle = std::atan2(d.y, d.x * aspect) * eng::kRadToDeg;
  return m;
}

std::string minutesSeconds(double seconds) {
  const long total = seconds > 0 ? long(std::floor(seconds)) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", total / 60, total % 60);
  return buf;
}

}  // namespace game::hud
