#include "game/hud/GoalBeacon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/hud/HudArt.h"
#include "game/hud/MissionTracker.h"

namespace game::hud {

namespace {

// The column: tall enough to stand over every roof of the campus from across it, metres.
constexpr int kSegments = 8;
constexpr float kSegmentHeight = 4.5f;
constexpr float kOuterDiameter = 3.6f, kCoreDiameter = 1.2f;
// Opacity at the foot of the column; it thins out towards the top.
constexpr float kOuterAlpha = 0.42f, kCoreAlpha = 0.55f;

// The ring at the foot, and how far out a ripple runs before it is gone, metres.
constexpr float kRingDiameter = 3.4f, kRingHeight = 0.35f;
constexpr float kRippleFrom = 1.2f, kRippleTo = 4.6f, kRippleHeight = 0.22f, kRippleAlpha = 0.8f;
// The ring breathes between these shares of its light.
constexpr float kRingAlpha = 0.75f, kRingLow = 0.65f;

eng::MeshRenderer& glow(eng::Engine& e, eng::Object& parent, const std::string& name, eng::Vec3 at, eng::Vec3 size,
                        float alpha) {
  eng::Object& o = e.createObject(name, &parent);
  o.setLocalPosition(at);
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Cylinder;
  r.size = size;
  r.color = kGoalGold;
  r.color.a = alpha;
  r.unlit = true;
  r.castShadows = false;
  return r;
}

}  // namespace

GoalBeacon& makeGoalBeacon(eng::Engine& e, MissionTracker& tracker) {
  eng::Object& root = e.createObject("GoalBeacon");
  auto& beacon = root.addComponent<GoalBeacon>();
  beacon.tracker = tracker;
  eng::Object& light = e.createObject("Light", &root);
  for (int i = 0; i < kSegments; ++i) {
    // Thinning as it rises: most of the light near the ground, a faint tip high up.
    const float fade = std::pow(1 - float(i) / kSegments, 1.6f);
    const float y = (float(i) + 0.5f) * kSegmentHeight;
    glow(e, light, "Column_" + std::to_string(i), {0, y, 0}, {kOuterDiameter, kSegmentHeight, kOuterDiameter},
         kOuterAlpha * fade);
    glow(e, light, "Core_" + std::to_string(i), {0, y, 0}, {kCoreDiameter, kSegmentHeight, kCoreDiameter},
         kCoreAlpha * fade);
  }
  glow(e, light, "Ring", {0, kRingHeight / 2, 0}, {kRingDiameter, kRingHeight, kRingDiameter}, kRingAlpha);
  for (int i = 0; i < 2; ++i)
    glow(e, light, "Ripple_" + std::to_string(i), {0, kRippleHeight / 2, 0}, {kRippleFrom, kRippleHeight, kRippleFrom}, 0);
  light.setActive(false);
  beacon.light = light;

  return beacon;
}

void GoalBeacon::lateUpdate() {
  MissionTracker* t = tracker.get();
  eng::Object* l = light.get();
  if (!l) return;
  eng::Object* goal = t && t->playing() && !sceneHasTheScreen(engine()) ? t->goal().goal : nullptr;
  if (bool(goal) != l->activeSelf()) l->setActive(goal != nullptr);
  if (!goal) return;
  const eng::Vec3 at = goal->position();
  object().setPosition({at.x, 0, at.z});
  if (glows_.empty())
    for (eng::MeshRenderer* r : l->getComponentsInChildren<eng::MeshRenderer>(true)) {
      const std::string& name = r->object().name();
      if (name.rfind("Ripple", 0) == 0)
        ripples_.push_back(*r);
      else if (name == "Ring")
        ring_ = *r;
      else
        glows_.push_back({r, r->color.a});
    }
  // Seen from afar it must carry across the campus; at the door it would be a yellow fog.
  float share = 1;
  if (eng::Object* mover = t->goal().mover) {
    const eng::Vec3 m = mover->position();
    constexpr float kNear = 4, kFar = 16;
    share = kNearShare + (1 - kNearShare) * eng::clamp01((std::hypot(m.x - at.x, m.z - at.z) - kNear) / (kFar - kNear));
  }
  for (Glow& g : glows_)
    if (eng::MeshRenderer* r = g.renderer.get()) r->color.a = g.alpha * share;

  // The ring breathes and ripples run out of it, so the goal catches the eye even when the
  // column is thinned beside it.
  const float now = float(engine().time().time);
  if (eng::MeshRenderer* r = ring_.get())
    r->color.a = share * kRingAlpha * (kRingLow + (1 - kRingLow) * (0.5f + 0.5f * std::sin(now * 2 * eng::kPi / kRippleSeconds)));
  for (size_t i = 0; i < ripples_.size(); ++i) {
    eng::MeshRenderer* r = ripples_[i].get();
    if (!r) continue;
    const float phase = std::fmod(now / kRippleSeconds + float(i) / float(ripples_.size()), 1.0f);
    const float d = kRippleFrom + (kRippleTo - kRippleFrom) * (1 - (1 - phase) * (1 - phase));
    r->size = {d, kRippleHeight, d};
    r->color.a = kRippleAlpha * (1 - phase) * (1 - phase) * std::max(share, 0.6f);
  }
}

}  // namespace game::hud
