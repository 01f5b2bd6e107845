#include "game/hud/GuideArrow.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/hud/HudArt.h"
#include "game/hud/MissionHud.h"
#include "game/hud/MissionTracker.h"

namespace game::hud {

namespace {

// Ahead of the character on foot, on the ground, metres: nearer, the camera behind sees it through
// the character's body; much further, it stops reading as the character's own.
constexpr float kAheadOnFoot = 2.3f;
// Ahead of the car, and drawn larger: the chase camera sits farther back.
constexpr float kAheadOfCar = 4.5f;
constexpr float kCarScale = 1.7f;
// Height over the ground, metres: just clear of it, so the ground never cuts through it.
constexpr float kOverGround = 0.06f;
// A gentle slide to and fro along the way keeps the eye on it; metres and cycles per second.
constexpr float kNudge = 0.12f, kNudgeRate = 0.9f;
// A corner nearer to the camera's plane than this, or behind it, is behind the view, metres.
constexpr float kBehindDepth = 0.5f;

eng::Object& part(eng::Engine& e, eng::Object& parent, const char* name, eng::Vec3 at, float yaw, eng::Vec3 size) {
  eng::Object& o = e.createObject(name, &parent);
  o.setLocalPosition(at);
  o.setLocalRotation(eng::Quat::euler(0, yaw, 0));
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Box;
  r.size = size;
  r.color = kGoalGold;
  r.castShadows = false;
  return o;
}

}  // namespace

GuideArrow& makeGuideArrow(eng::Engine& e, MissionTracker& tracker) {
  eng::Object& root = e.createObject("GuideArrow");
  auto& arrow = root.addComponent<GuideArrow>();
  arrow.tracker = tracker;
  eng::Object& shape = e.createObject("Shape", &root);
  // A chevron over a short stem, pointing +Z, flat on the ground: seen from the camera it points
  // where the way goes on the ground, never up at the sky or back at the camera.
  constexpr float kBar = 0.62f, kSpread = 42;
  const eng::Vec3 tip{0, 0, 0.5f};
  for (float side : {-1.f, 1.f}) {
    const float a = (180 - kSpread * side) * eng::kDegToRad;  // from the tip back and out
    const eng::Vec3 dir{std::sin(a), 0, std::cos(a)};
    part(e, shape, side < 0 ? "Left" : "Right", tip + dir * (kBar / 2 - 0.04f), std::atan2(dir.x, dir.z) * eng::kRadToDeg,
         {0.19f, 0.05f, kBar});
  }
  part(e, shape, "Stem", {0, 0, -0.14f}, 0, {0.19f, 0.05f, 0.7f});
  shape.setActive(false);
  arrow.shape = shape;
  return arrow;
}

bool cornerBehindView(const eng::Camera& camera, eng::Vec3 corner) {
  const eng::Object& cam = camera.object();
  return dot(corner - cam.position(), cam.forward()) < kBehindDepth;
}

void GuideArrow::lateUpdate() {
  MissionTracker* t = tracker.get();
  eng::Object* s = shape.get();
  if (!s) return;
  const GoalChoice* g = t ? &t->goal() : nullptr;
  eng::Camera* camera = shownCamera(engine());
  bool show = t && t->playing() && g->mover && g->goal && !t->path().empty() && !sceneHasTheScreen(engine());
  // Pointing back at the camera, an arrow reads as anything but "turn round": the edge marker
  // says that instead.
  if (show && camera && cornerBehindView(*camera, t->path().nextCorner())) show = false;
  if (show != s->activeSelf()) s->setActive(show);
  if (!show) {
    shown_ = false;
    return;
  }
  const eng::Vec3 at = g->mover->position();
  const eng::Vec3 corner = t->path().nextCorner();
  const float dx = corner.x - at.x, dz = corner.z - at.z;
  if (std::hypot(dx, dz) > 0.2f) {
    const float wanted = std::atan2(dx, dz) * eng::kRadToDeg;
    // The first frame it shows it points the right way at once; after that it turns.
    yaw_ = shown_ ? eng::lerpAngle(yaw_, wanted, 1 - std::exp(-kTurnRate * engine().time().deltaTime)) : wanted;
  }
  shown_ = true;
  const float nudge = kNudge * std::sin(float(engine().time().time) * kNudgeRate * 2 * eng::kPi);
  const eng::Vec3 along = eng::Quat::euler(0, yaw_, 0) * eng::Vec3::forward();
  const float ahead = (g->riding ? kAheadOfCar : kAheadOnFoot) + nudge;
  // The mover's origin is at its feet (the car's at its base): the ground under it.
  object().setPosition(at + along * ahead + eng::Vec3{0, kOverGround, 0});
  object().setRotation(eng::Quat::euler(0, yaw_, 0));
  const float scale = g->riding ? kCarScale : 1;
  object().setLocalScale({scale, scale, scale});
}

}  // namespace game::hud
