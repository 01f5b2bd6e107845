#include "game/hud/TrailFade.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/hud/MissionTracker.h"
#include "game/level/VELevelParameters.h"

namespace game::hud {

namespace {
// A swell running along the markers still ahead, towards the goal, so even a still frame of the
// trail says which way it leads: its speed in markers per second and how much it grows one.
constexpr float kSwellMarkersPerSecond = 6, kSwellGrowth = 0.22f;
// Markers between two swells.
constexpr float kSwellGap = 9;

void setShown(eng::Object& marker, bool shown) {
  for (eng::MeshRenderer* r : marker.getComponentsInChildren<eng::MeshRenderer>(true)) r->setEnabled(shown);
}
}  // namespace

void TrailFade::showMarkers(bool show) {
  VELevelParameters* level = VELevelParameters::instance.get();
  if (!level) return;
  for (const eng::Ref<eng::Object>* r : {&level->_playerFootpoints, &level->_carFootpoints})
    if (eng::Object* trail = r->get())
      for (eng::Object* m : trail->children()) m->setActive(show);
}

void TrailFade::lateUpdate() {
  // Put away rather than faded while a scene has the screen, so they come back as they were.
  if (const bool hide = sceneHasTheScreen(engine()); hide != hidden_) {
    hidden_ = hide;
    showMarkers(!hide);
  }
  const float dt = engine().time().deltaTime;
  for (auto it = fading_.begin(); it != fading_.end();) {
    eng::Object* m = it->marker.get();
    if (!m) {
      it = fading_.erase(it);
      continue;
    }
    it->age += dt;
    const float left = 1 - eng::clamp01(it->age / kFadeSeconds);
    // Shrinking into the ground as it goes, then out of the way for good.
    const float s = left * left * (3 - 2 * left);
    m->setLocalScale({s, s, s});
    if (left <= 0) {
      setShown(*m, false);
      m->setLocalScale(eng::Vec3::one());
      it = fading_.erase(it);
    } else {
      ++it;
    }
  }

  MissionTracker* t = tracker.get();
  VELevelParameters* level = VELevelParameters::instance.get();
  if (!t || !t->playing() || !level || !t->goal().mover) return;
  eng::Object* trail = nullptr;
  for (const eng::Ref<eng::Object>* r : {&level->_playerFootpoints, &level->_carFootpoints})
    if (eng::Object* o = r->get(); o && o->activeInHierarchy()) trail = o;
  if (!trail) return;
  if (trail != trail_.get()) {
    trail_ = trail;
    passed_ = 0;
  }
  // Markers are laid in walking order: the furthest one reached marks all before it as passed.
  const auto& markers = trail->children();
  const eng::Vec3 at = t->goal().mover->position();
  const float reach = t->goal().riding ? kCarPass : kFootPass;
  size_t reached = passed_;
  for (size_t i = passed_; i < markers.size(); ++i) {
    const eng::Vec3 p = markers[i]->position();
    if (std::hypot(p.x - at.x, p.z - at.z) < reach) reached = i + 1;
  }
  for (; passed_ < reached; ++passed_) fading_.push_back({markers[passed_], 0});

  const float head = float(engine().time().time) * kSwellMarkersPerSecond;
  for (size_t i = passed_; i < markers.size(); ++i) {
    // Distance behind the swell's crest, in markers, folded into one gap.
    const float behind = std::fmod(head - float(i - passed_), kSwellGap);
    const float d = std::fabs(behind < 0 ? behind + kSwellGap : behind);
    const float bump = d < 1.5f ? 0.5f + 0.5f * std::cos(d / 1.5f * eng::kPi) : 0;
    const float s = 1 + kSwellGrowth * bump;
    if (markers[i]->localScale().x != s) markers[i]->setLocalScale({s, 1, s});  // most rest at 1: no pose change
  }
}

}  // namespace game::hud
