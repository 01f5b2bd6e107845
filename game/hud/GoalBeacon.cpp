#include "game/hud/GoalBeacon.h"

#include <cmath>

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

void glow(eng::Engine& e, eng::Object& parent, const std::string& name, eng::Vec3 at, eng::Vec3 size, float alpha) {
  eng::Object& o = e.createObject(name, &parent);
  o.setLocalPosition(at);
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Cylinder;
  r.size = size;
  r.color = kGoalGold;
  r.color.a = alpha;
  r.unlit = true;
  r.castShadows = false;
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
  glow(e, light, "Ring", {0, 0.2f, 0}, {3.6f, 0.4f, 3.6f}, 0.7f);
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
    for (eng::MeshRenderer* r : l->getComponentsInChildren<eng::MeshRenderer>(true)) glows_.push_back({r, r->color.a});
  // Seen from afar it must carry across the campus; at the door it would be a yellow fog.
  float share = 1;
  if (eng::Object* mover = t->goal().mover) {
    const eng::Vec3 m = mover->position();
    constexpr float kNear = 4, kFar = 16;
    share = kNearShare + (1 - kNearShare) * eng::clamp01((std::hypot(m.x - at.x, m.z - at.z) - kNear) / (kFar - kNear));
  }
  for (Glow& g : glows_)
    if (eng::MeshRenderer* r = g.renderer.get()) r->color.a = g.alpha * share;
}

}  // namespace game::hud
