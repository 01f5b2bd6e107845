#include "game/replay/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "game/cast/Cast.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/core/PlayerSettings.h"
#include "game/hud/MissionTracker.h"
#include "game/level/LevelAuthoring.h"
#include "game/replay/ReplayShelf.h"

namespace game::replay {

namespace {

constexpr eng::Color kAhead = eng::Color::rgb(110, 225, 140), kBehind = eng::Color::rgb(255, 180, 70);

float lerpYaw(float a, float b, float t) {
  float d = std::fmod(b - a + 540.0f, 360.0f) - 180.0f;  // the short way round
  return a + d * t;
}

}  // namespace

std::optional<eng::TapeMark> GhostRun::poseAt(const std::vector<eng::TapeMark>& marks, float playSeconds) {
  if (marks.empty() || playSeconds > marks.back().playSeconds) return std::nullopt;
  auto after = std::lower_bound(marks.begin(), marks.end(), playSeconds,
                                [](const eng::TapeMark& m, float s) { return m.playSeconds < s; });
  if (after == marks.begin()) return *after;
  const eng::TapeMark& a = *(after - 1);
  const eng::TapeMark& b = *after;
  const float span = b.playSeconds - a.playSeconds;
  const float t = span > 0 ? std::clamp((playSeconds - a.playSeconds) / span, 0.0f, 1.0f) : 1.0f;
  eng::TapeMark m = a;
  m.x = a.x + (b.x - a.x) * t;
  m.y = a.y + (b.y - a.y) * t;
  m.z = a.z + (b.z - a.z) * t;
  m.yaw = lerpYaw(a.yaw, b.yaw, t);
  m.playSeconds = playSeconds;
  m.progress = a.progress + (b.progress - a.progress) * t;
  // Getting in or out of the car happens at a mark, not between two.
  m.riding = t < 1 ? a.riding : b.riding;
  return m;
}

std::optional<float> GhostRun::secondsAtProgress(const std::vector<eng::TapeMark>& marks, float progress) {
  for (const eng::TapeMark& m : marks)
    if (m.progress >= progress) return m.playSeconds;
  return std::nullopt;
}

void GhostRun::start() {
  eng::Engine& e = engine();
  show(false, false);
  if (const PlayerSettings* settings = PlayerSettings::of(e); settings && !settings->isOn(PlayerSettings::kGhost)) return;
  const int level = GTSessionManager::_selectedLvl;
  std::string error;
  std::optional<eng::Recording> best = ReplayShelf(e.app().dataDir() + "/replays").best(level, error);
  if (!best) {
    if (!error.empty()) e.log().warning("Ghost: the best run of level " + std::to_string(level + 1) + " is not usable: " + error);
    return;
  }
  // A best run made in another campus would walk through walls that are now there.
  if (best->header.contentHash != contentHash || best->header.level != level || best->marks.size() < 2) return;
  marks_ = std::move(best->marks);
  loaded_ = true;
}

void GhostRun::show(bool figureShown, bool carShown) {
  if (eng::Object* f = figure.get(); f && f->activeSelf() != figureShown) f->setActive(figureShown);
  if (eng::Object* c = car.get(); c && c->activeSelf() != carShown) c->setActive(carShown);
}

void GhostRun::tellSplit(float behind) {
  eng::UiImage* pill = split.get();
  eng::UiText* text = splitText.get();
  if (!pill || !text) return;
  char s[32];
  std::snprintf(s, sizeof s, "%c%.1f s", behind > 0 ? '+' : '-', std::fabs(behind));
  text->text = s;
  text->color = behind > 0 ? kBehind : kAhead;
  // Under the chase's danger meter when there is one, else right under the clock.
  const eng::Object* danger = engine().findObjectByPath("MissionPanel/DangerMeter");
  if (auto* rt = pill->object().getComponent<eng::RectTransform>()) rt->anchoredPosition.y = danger ? -130.0f : -74.0f;
  pill->object().setActive(true);
  splitShownFor_ = 0;
}

void GhostRun::update() {
  hud::MissionTracker* t = tracker.get();
  if (eng::UiImage* pill = split.get(); pill && splitShownFor_ >= 0) {
    splitShownFor_ += engine().time().deltaTime;
    if (splitShownFor_ > kSplitSeconds || !t || !t->playing()) {
      pill->object().setActive(false);
      splitShownFor_ = -1;
    }
  }
  if (!loaded_ || !t || !t->playing()) {
    show(false, false);
    return;
  }
  if (!dressed_) {
    // The ghost is the player as they were: their own look, faint.
    dressed_ = true;
    eng::Object* p = player.get();
    const eng::Humanoid* from = p ? p->getComponentInChildren<eng::Humanoid>() : nullptr;
    eng::Humanoid* to = figure.get() ? figure.get()->getComponent<eng::Humanoid>() : nullptr;
    if (from && to) {
      cast::copyLook(*from, *to);
      to->opacity = kOpacity;
    }
  }
  const float elapsed = float(t->elapsedSeconds());
  const std::optional<eng::TapeMark> at = poseAt(marks_, elapsed);
  if (!at) {
    show(false, false);  // the best run is already at the goal
  } else {
    const eng::Vec3 p{at->x, at->y, at->z};
    const eng::Quat facing = eng::Quat::euler(0, at->yaw, 0);
    show(!at->riding, at->riding);
    eng::Object* shown = at->riding ? car.get() : figure.get();
    if (shown) {
      shown->setPosition(p);
      shown->setRotation(facing);
    }
    const float dt = engine().time().deltaTime;
    if (eng::Object* f = figure.get(); f && dt > 0)
      if (auto* anim = f->getComponent<eng::Animator>()) {
        const eng::Vec3 d = p - last_;
        anim->setFloat("speed", std::min(8.0f, std::sqrt(d.x * d.x + d.z * d.z) / dt));
      }
    last_ = p;
  }

  // At each quarter of the way: ahead of the best run, or behind it, by how much.
  if (auto d = t->distance(); d && quartersTold_ < 3) {
    if (firstDistance_ < 0) firstDistance_ = std::max(*d, 0.01f);
    const float progress = 1.0f - *d / firstDistance_;
    const float quarter = 0.25f * float(quartersTold_ + 1);
    if (progress >= quarter) {
      ++quartersTold_;
      if (const std::optional<float> bestAt = secondsAtProgress(marks_, quarter)) {
        const float behind = elapsed - *bestAt;
        tellSplit(behind);
        engine().trace().emit("ghost", {{"quarter", quartersTold_}, {"behind", double(behind)}});
      }
    }
  }
}

GhostRun& makeGhostRun(eng::Engine& e, hud::MissionTracker& tracker, uint64_t contentHash) {
  eng::Object& root = e.createObject("GhostRun");
  auto& ghost = root.addComponent<GhostRun>();
  ghost.tracker = tracker;
  ghost.contentHash = contentHash;

  // Tagged so the world's sounds and the camera's fading pass it by: a ghost makes no footsteps
  // and is see-through already.
  eng::Object& figure = e.createObject("GhostFigure", &root);
  figure.setTag(GTConstants::kTagGhost);
  figure.addComponent<eng::Humanoid>().opacity = GhostRun::kOpacity;
  figure.addComponent<eng::Animator>().controller = makeWalkAnimatorController("speed");
  ghost.figure = figure;

  // The best run's car: a pale glow of the car's size, drawn see-through after everything solid.
  eng::Object& car = e.createObject("GhostCar", &root);
  car.setTag(GTConstants::kTagGhost);
  auto& body = car.addComponent<eng::MeshRenderer>();
  body.shape = eng::MeshShape::Box;
  body.size = {1.9f, 1.4f, 4.2f};
  body.offset = {0, 0.75f, 0};
  body.color = eng::Color::rgb(190, 225, 255, 90);
  body.unlit = true;
  body.castShadows = false;
  ghost.car = car;

  // Under the clock, in the mission display's layer, clear of the distance pill beside it.
  namespace ui = eng::ui;
  eng::Object& canvas = ui::canvas(e, "GhostSplitCanvas", 5);
  eng::UiImage& pill = ui::image(canvas, "GhostSplit", ui::Layout::at({0, 1}, {136, 46}, {20, -74}, {0, 1}),
                                 eng::Color::rgb(18, 24, 42, 200));
  pill.cornerRadius = 23;
  pill.raycastTarget = false;
  ghost.split = pill;
  ghost.splitText = ui::text(pill.object(), "GhostSplitText", ui::Layout::fill(), "", 28, kAhead);
  pill.object().setActive(false);
  return ghost;
}

}  // namespace game::replay
