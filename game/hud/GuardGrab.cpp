#include "game/hud/GuardGrab.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "game/level/Character_Controller.h"
#include "game/level/GTGamePlayManager.h"

namespace game::hud {

namespace {
// The guard lunges this far at the player as it grabs, metres, in the first part of the grab.
constexpr float kLunge = 0.55f, kLungeSeconds = 0.25f;
// Where the guard's reach meets the player's body, metres between them (its arm's length, 0.7 m,
// and the player's half width, with a little room).
constexpr float kTouch = 1.15f;
}  // namespace

void GuardGrab::update() {
  eng::Object* p = player.get();
  if (done_ || !p || engine().timeScale() == 0) return;
  const eng::Vec3 at = object().position(), target = p->position();
  eng::Vec3 toPlayer{target.x - at.x, 0, target.z - at.z};
  const float gap = toPlayer.length();
  if (!grabbing_) {
    if (gap > kReach || !p->activeInHierarchy()) return;
    grabbing_ = true;
    held_ = 0;
    from_ = at;
    dir_ = toPlayer.normalized();
    // Up to the player, short of the touch that would end the level before the grab is seen.
    lungeRoom_ = std::clamp(gap - kTouch, 0.f, kLunge);
    // Both stand: the guard's chase stops and the player's legs are held.
    if (auto* agent = object().getComponent<eng::NavMeshAgent>()) {
      agent->speed = 0;
      agent->setEnabled(false);
    }
    if (auto* legs = p->getComponent<Character_Controller>()) legs->setEnabled(false);
    if (auto* anim = object().getComponent<eng::Animator>()) {
      anim->setFloat("speed", 0);
      // A "Grab" clip plays where the cast has one; the lunge below shows the catch either way.
      if (anim->controller) {
        auto grab = std::make_shared<eng::AnimatorController>(*anim->controller);
        bool has = false;
        for (const auto& s : grab->states) has = has || s.name == "Grab";
        if (!has) grab->states.push_back({"Grab", kGrabSeconds, false});
        anim->controller = grab;
        anim->play("Grab");
      }
    }
    engine().log().info("chase: the guard grabs the player");
  }
  held_ += engine().time().deltaTime;
  object().setPosition(from_ + dir_ * (lungeRoom_ * eng::clamp01(held_ / kLungeSeconds)));
  object().setRotation(eng::Quat::lookRotation(dir_));
  if (held_ < kGrabSeconds) return;
  done_ = true;
  if (GTGamePlayManager* r = runner.get()) r->TimeOverGameOver();
}

}  // namespace game::hud
