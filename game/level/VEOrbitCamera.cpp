#include "game/level/VEOrbitCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/level/VELevelParameters.h"

namespace {
// Further than this between two frames, metres, the character was placed, not walked: the
// camera goes straight behind it instead of swinging across the campus.
constexpr float kTeleport = 2.5f;
// Faster than this the character is walking, m/s.
constexpr float kWalking = 0.5f;
// Walking towards the camera (the stick held back) turns the character round to face it; chasing
// its back then would spin the view, so the drift waits while it walks at this angle or more.
constexpr float kFacingCamera = 100;

float share(float ratePerSecond, float dt) { return 1 - std::exp(-ratePerSecond * dt); }
}  // namespace

eng::Vec3 VEOrbitCamera::head() const {
  const eng::Object* t = target.get();
  return t ? t->position() + eng::Vec3(0, pivotHeight, 0) : object().position();
}

void VEOrbitCamera::snapBehind() {
  eng::Object* t = target.get();
  if (!t) return;
  yaw_ = t->eulerAngles().y;
  pitch_ = restPitch;
  sinceLook_ = 1e9f;
  const eng::Vec3 h = head();
  anchor_ = lastHead_ = h;
  lastYaw_ = t->eulerAngles().y;
  place(h, 0, true);
  placed_ = true;
}

void VEOrbitCamera::onEnable() {
  placed_ = false;
  levelSeen_ = VELevelParameters::instance;
}

void VEOrbitCamera::fixedUpdate() {
  // Before anything walks on this step: a stick held while the level starts must walk along the
  // view it starts with, not the one before.
  if (target.get() && VELevelParameters::instance.get() != levelSeen_.get()) {
    levelSeen_ = VELevelParameters::instance;
    snapBehind();
  }
}

void VEOrbitCamera::place(eng::Vec3 h, float dt, bool snap) {
  eng::Object* anchor = object().parent();
  if (anchor) {
    // The anchor never turns: a local yaw under it is a yaw in the world.
    anchor->setRotation(eng::Quat::identity());
    anchor->setPosition(anchor_);
  }
  const eng::Quat look = eng::Quat::euler(pitch_, yaw_, 0);
  const eng::Vec3 wanted = anchor_ + look * eng::Vec3(0, 0, -distance);
  // From the real head, not the lagging anchor: it is the head the player must see.
  object().setPosition(boom.place(h, wanted, dt, snap));
  object().setLocalRotation(look);
}

void VEOrbitCamera::lateUpdate() {
  eng::Object* t = target.get();
  if (!t) return;
  const float dt = engine().time().deltaTime;
  const eng::Vec3 h = head();
  // With time stopped nothing walks: any change is a placement (the level runner's start).
  const bool placedNow = dt <= 0 ? h != lastHead_ || t->eulerAngles().y != lastYaw_
                                 : eng::distance(h, lastHead_) > kTeleport;
  lastYaw_ = t->eulerAngles().y;
  // A level starting (its descriptor comes up) may turn the character where it stands, which no
  // distance test sees; the runner places it in the same frame, so by now it stands where play begins.
  const bool levelStarted = VELevelParameters::instance.get() != levelSeen_.get();
  levelSeen_ = VELevelParameters::instance;
  if (!placed_ || placedNow || levelStarted) {
    snapBehind();
    return;
  }
  if (dt <= 0) return;  // paused: the view stays as the player left it
  const float walked = std::hypot(h.x - lastHead_.x, h.z - lastHead_.z) / dt;
  lastHead_ = h;

  const float lookX = engine().input().getAxis("Joystick Move X");
  const float lookY = engine().input().getAxis("Joystick Move Y");
  if (lookX != 0 || lookY != 0) {
    sinceLook_ = 0;
    yaw_ += lookX * yawSpeed * dt;
    pitch_ -= lookY * pitchSpeed * dt;  // the stick or mouse up looks up
  } else {
    sinceLook_ += dt;
  }
  if (sinceLook_ >= recentreDelay) {
    const float gap = eng::deltaAngle(yaw_, t->eulerAngles().y);
    if (walked < kWalking || std::fabs(gap) < kFacingCamera) yaw_ += gap * share(recentreRate, dt);
    pitch_ += (restPitch - pitch_) * share(recentreRate, dt);
  }
  yaw_ = std::fmod(yaw_, 360.0f);
  if (yaw_ < 0) yaw_ += 360;
  pitch_ = eng::clamp(pitch_, minPitch, maxPitch);

  anchor_ = eng::lerp(anchor_, h, share(followRate, dt));
  place(h, dt, false);
}
