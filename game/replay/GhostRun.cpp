#include "game/replay/GhostRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/cast/Cast.h"
#include "game/core/GTSessionManager.h"
#include "game/hud/MissionTracker.h"
#include "game/hud/NoticeBoard.h"
#include "game/level/LevelAuthoring.h"
#include "game/replay/ReplayShelf.h"

namespace game::replay {

namespace {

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
  if (e.prefs().getInt(kSettingKey, 1) == 0) return;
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

void GhostRun::update() {
  hud::MissionTracker* t = tracker.get();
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
        char text[64];
        std::snprintf(text, sizeof text, "%s your best by %.1f s", behind > 0 ? "Behind" : "Ahead of", std::fabs(behind));
        hud::installNoticeBoard(engine());
        if (auto* board = engine().system<hud::NoticeBoard>()) board->show(text);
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

  // Tagged so the world's sounds pass it by: a ghost makes no footsteps.
  eng::Object& figure = e.createObject("GhostFigure", &root);
  figure.setTag("Ghost");
  figure.addComponent<eng::Humanoid>().opacity = GhostRun::kOpacity;
  figure.addComponent<eng::Animator>().controller = makeWalkAnimatorController("speed");
  ghost.figure = figure;

  // The best run's car: a pale glow of the car's size, drawn see-through after everything solid.
  eng::Object& car = e.createObject("GhostCar", &root);
  car.setTag("Ghost");
  auto& body = car.addComponent<eng::MeshRenderer>();
  body.shape = eng::MeshShape::Box;
  body.size = {1.9f, 1.4f, 4.2f};
  body.offset = {0, 0.75f, 0};
  body.color = eng::Color::rgb(190, 225, 255, 90);
  body.unlit = true;
  body.castShadows = false;
  ghost.car = car;
  return ghost;
}

}  // namespace game::replay
