#include "game/hud/GuideArrow.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/hud/HudArt.h"
#include "game/hud/MissionTracker.h"

namespace game::hud {

namespace {

// Over the head on foot (characters are up to 1.8 m tall), metres.
constexpr float kOverHead = 2.45f;
// Ahead of the car and above its bonnet, metres, and drawn larger: the chase camera sits farther back.
constexpr float kAheadOfCar = 4.5f;
constexpr float kOverCar = 1.6f;
constexpr float kCarScale = 1.7f;
// A gentle bob keeps the eye on it; metres and cycles per second.
constexpr float kBob = 0.07f, kBobRate = 0.9f;
// The arrow's tilt, degrees about its own right axis (negative raises the nose).
constexpr float kNoseUp = -50;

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
  // A chevron over a short stem, pointing +Z, its nose raised so that a camera behind at head
  // height sees its face rather than its edge.
  shape.setLocalRotation(eng::Quat::euler(kNoseUp, 0, 0));
  constexpr float kBar = 0.62f, kSpread = 42;
  const eng::Vec3 tip{0, 0, 0.5f};
  for (float side : {-1.f, 1.f}) {
    const float a = (180 - kSpread * side) * eng::kDegToRad;  // from the tip back and out
    const eng::Vec3 dir{std::sin(a), 0, std::cos(a)};
    part(e, shape, side < 0 ? "Left" : "Right", tip + dir * (kBar / 2 - 0.04f), std::atan2(dir.x, dir.z) * eng::kRadToDeg,
         {0.19f, 0.12f, kBar});
  }
  part(e, shape, "Stem", {0, 0, -0.14f}, 0, {0.19f, 0.12f, 0.7f});
  shape.setActive(false);
  arrow.shape = shape;
  return arrow;
}

void GuideArrow::lateUpdate() {
  MissionTracker* t = tracker.get();
  eng::Object* s = shape.get();
  if (!s) return;
  const GoalChoice* g = t ? &t->goal() : nullptr;
  const bool show =
      t && t->playing() && g->mover && g->goal && !t->path().empty() && !sceneHasTheScreen(engine());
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
  const float bob = kBob * std::sin(float(engine().time().time) * kBobRate * 2 * eng::kPi);
  eng::Vec3 place;
  if (g->riding) {
    const eng::Vec3 f = g->mover->forward();
    const eng::Vec3 flat = eng::Vec3{f.x, 0, f.z}.normalized();
    place = at + flat * kAheadOfCar + eng::Vec3{0, kOverCar + bob, 0};
  } else {
    place = at + eng::Vec3{0, kOverHead + bob, 0};
  }
  object().setPosition(place);
  object().setRotation(eng::Quat::euler(0, yaw_, 0));
  const float scale = g->riding ? kCarScale : 1;
  object().setLocalScale({scale, scale, scale});
}

}  // namespace game::hud
