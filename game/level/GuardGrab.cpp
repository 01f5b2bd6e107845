#include "game/level/GuardGrab.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "game/level/Character_Controller.h"

namespace game {

namespace {
// The guard lunges this far at the player as it grabs, metres, in the first part of the grab,
// stopping short of walking into the body it holds.
constexpr float kLunge = 0.55f, kLungeSeconds = 0.25f, kHoldGap = 0.75f;
}  // namespace

bool GuardGrab::begin(eng::Object& player) {
  if (grabbing_) return false;
  const eng::Vec3 at = object().position(), target = player.position();
  const eng::Vec3 toPlayer{target.x - at.x, 0, target.z - at.z};
  const float gap = toPlayer.length();
  if (gap > kReach) return false;
  grabbing_ = true;
  held_ = 0;
  player_ = player;
  from_ = at;
  dir_ = gap > 0.01f ? toPlayer.normalized() : object().forward();
  lungeRoom_ = std::clamp(gap - kHoldGap, 0.f, kLunge);
  engine().log().info("chase: the guard grabs the player");
  return true;
}

void GuardGrab::hold() {
  // Both stand: the guard's chase stops and the player's legs are held. Done here rather than in
  // begin(), which a touch calls from inside the physics step that reported it.
  if (auto* agent = object().getComponent<eng::NavMeshAgent>()) {
    agent->speed = 0;
    agent->setEnabled(false);
  }
  if (eng::Object* p = player_.get())
    if (auto* legs = p->getComponent<Character_Controller>()) legs->setEnabled(false);
  if (auto* anim = object().getComponent<eng::Animator>()) {
    anim->setFloat("speed", 0);
    // A "Grab" clip plays where the cast has one; the lunge below shows the catch either way.
    if (anim->controller) {
      bool has = false;
      for (const auto& s : anim->controller->states) has = has || s.name == "Grab";
      if (!has) {
        auto grab = std::make_shared<eng::AnimatorController>(*anim->controller);
        grab->states.push_back({"Grab", kGrabSeconds, false});
        anim->controller = grab;
      }
      anim->play("Grab");
    }
  }
  holding_ = true;
}

void GuardGrab::update() {
  if (!grabbing_ || held_ >= kGrabSeconds) return;
  if (!holding_) hold();
  held_ = std::min(kGrabSeconds, held_ + engine().time().deltaTime);
  object().setPosition(from_ + dir_ * (lungeRoom_ * eng::clamp01(held_ / kLungeSeconds)));
  object().setRotation(eng::Quat::lookRotation(dir_));
}

}  // namespace game
