#include "game/hud/ChaseOpening.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/bot/Autopilot.h"
#include "game/level/Character_Controller.h"
#include "engine/nav/Navigation.h"

namespace game::hud {

namespace {
// Over every other camera of the scene while it looks.
constexpr int kLookCameraDepth = 60;
// Where the look starts: in front of the guard's face, metres.
constexpr float kFaceDistance = 2.8f, kEyeHeight = 1.75f, kGuardHead = 1.6f;
// A push of the stick beyond this skips the look.
constexpr float kSkipPush = 0.3f;

float smooth(float t) {
  t = eng::clamp01(t);
  return t * t * (3 - 2 * t);
}
}  // namespace

void stageChase(eng::Object& guard, eng::Object& player) { guard.addComponent<ChaseOpening>().player = player; }

ChaseOpening* runningChaseOpening(eng::Engine& e) {
  // A look ends when its component is disabled, so the enabled ones are all there is to ask.
  for (ChaseOpening* c : e.enabledOf<ChaseOpening>())
    if (c->looking()) return c;
  return nullptr;
}

void ChaseOpening::start() {
  looking_ = true;
  elapsed_ = 0;
  // Both hold still while the camera looks: the guard keeps its head start, the player gets
  // control when the look is over.
  if (auto* agent = object().getComponent<eng::NavMeshAgent>()) {
    guardSpeed_ = agent->speed;
    agent->speed = 0;
  }
  if (eng::Object* p = player.get()) {
    if (auto* legs = p->getComponent<Character_Controller>()) legs->setEnabled(false);
    // Face to face: the look is at the guard's face, not its back.
    eng::Vec3 toPlayer = p->position() - object().position();
    toPlayer.y = 0;
    if (toPlayer.length() > 0.1f) object().setRotation(eng::Quat::lookRotation(toPlayer.normalized()));
  }
  eng::Object& cam = engine().createObject("GuardLookCamera");
  cam.addComponent<eng::Camera>().depth = kLookCameraDepth;
  camera_ = cam;
  update();
}

void ChaseOpening::update() {
  if (!looking_) return;
  elapsed_ += engine().time().unscaledDeltaTime;
  const bool stick = std::fabs(engine().input().getAxis("Horizontal")) > kSkipPush ||
                     std::fabs(engine().input().getAxis("Vertical")) > kSkipPush;
  // The autopilot holds the stick itself; only a person's push skips.
  if (elapsed_ >= kLookSeconds || (stick && !bot::autopilotOn(engine()))) return finish();

  eng::Object* cam = camera_.get();
  eng::Object* p = player.get();
  if (!cam || !p) return finish();
  const eng::Vec3 guard = object().position();
  eng::Vec3 toPlayer = p->position() - guard;
  toPlayer.y = 0;
  toPlayer = toPlayer.normalized();
  const eng::Vec3 face = guard + toPlayer * kFaceDistance + eng::Vec3{0, kEyeHeight, 0};
  const eng::Vec3 head = guard + eng::Vec3{0, kGuardHead, 0};
  const eng::Quat atGuard = eng::Quat::lookRotation(head - face);
  // Where the player's own camera stands, so the hand-over is seamless.
  eng::Vec3 endAt = p->position() - toPlayer * 4 + eng::Vec3{0, 2.2f, 0};
  eng::Quat endRot = eng::Quat::lookRotation(p->position() + eng::Vec3{0, 1.4f, 0} - endAt);
  for (eng::Camera* c : engine().enabledOf<eng::Camera>())
    if (c->object().compareTag("MainCamera")) {
      endAt = c->object().position();
      endRot = c->object().rotation();
    }
  const float t = smooth((elapsed_ - kHoldSeconds) / (kLookSeconds - kHoldSeconds));
  cam->setPosition(eng::lerp(face, endAt, t));
  cam->setRotation(eng::slerp(atGuard, endRot, t));
}

void ChaseOpening::skip() {
  if (looking_) finish();
}

void ChaseOpening::finish() {
  looking_ = false;
  if (eng::Object* cam = camera_.get()) engine().destroy(*cam);
  camera_.reset();
  if (auto* agent = object().getComponent<eng::NavMeshAgent>()) agent->speed = guardSpeed_;
  if (eng::Object* p = player.get())
    if (auto* legs = p->getComponent<Character_Controller>()) legs->setEnabled(true);
  engine().log().info("chase: the guard starts running");
}

void ChaseOpening::onDisable() {
  // Leaving mid-look (a retry, the menus): the camera goes with it; time is the next scene's.
  looking_ = false;
  if (eng::Object* cam = camera_.get()) engine().destroy(*cam);
  camera_.reset();
}

}  // namespace game::hud
