#include "game/level/VEOrbitCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/core/GTConstants.h"
#include "game/core/PlayerSettings.h"
#include "game/level/CameraSight.h"
#include "game/level/VELevelParameters.h"

namespace {
// Further than this between two frames, metres, the character was placed, not walked: the
// camera goes straight behind it instead of swinging across the campus.
constexpr float kTeleport = 2.5f;
// Faster than this the character is running, m/s.
constexpr float kRunning = 1.5f;
// The stick counts as held straight on while its sideways part is under this and its forward
// part over the next: a real stick is never exactly centred, and a stick held a little off
// straight means to run that line, not to have the view swing after it.
constexpr float kSideways = 0.12f;
constexpr float kForward = 0.5f;
// An arm shorter than this shows little but the back of the head, metres; the camera then rises to
// the first of these pitches that clears it, degrees, at this many degrees a second.
constexpr float kShortArm = 1.3f;
constexpr float kRaisedPitches[] = {35, 58, 82};
constexpr float kLiftSpeed = 300;
// Nearer the head than this the character itself goes see-through, and nearer than the second
// it is not drawn at all: the camera would be inside it, metres.
constexpr float kSeeThroughArm = 1.0f;
constexpr float kInsideArm = 0.45f;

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
  runningStraight_ = 0;
  raised_ = 0;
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

void VEOrbitCamera::onDisable() { fadePeopleInTheWay(0); }

void VEOrbitCamera::fadePeopleInTheWay(float dt) {
  // Sight passes this close to someone's body and they still hide part of the character, metres.
  constexpr float kFadePad = 0.15f;
  const eng::Object* self = target.get();
  const eng::Vec3 from = object().position(), to = head();
  const float arm = eng::distance(from, to);
  for (eng::Humanoid* person : engine().enabledOf<eng::Humanoid>()) {
    if (person->object().compareTag(GTConstants::kTagGhost)) continue;  // see-through already
    float wanted = 1;
    if (&person->object() == self) {
      if (dt > 0 && arm < kSeeThroughArm) wanted = arm < kInsideArm ? 0 : fadedOpacity;
    } else if (dt > 0 && game::capsuleEntry(from, to, game::personCapsule(*person, kFadePad)) >= 0) {
      wanted = fadedOpacity;
    }
    const float step = dt > 0 ? fadeRate * dt : 1;
    person->opacity += eng::clamp(wanted - person->opacity, -step, step);
  }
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
  // Squeezed between the head and a wall (a corridor, a corner, a wall at the back), the arm
  // would end at the head and the view would be the inside of it: the camera rises over the
  // head instead, looking down, and comes back down once the wall is out of the way.
  auto wantedAt = [&](float pitch) { return anchor_ + eng::Quat::euler(pitch, yaw_, 0) * eng::Vec3(0, 0, -distance); };
  const float level = boom.clearLength(h, wantedAt(pitch_));
  if (level > kShortArm * 1.5f) {
    raised_ = 0;
  } else if (level < kShortArm) {
    // The lowest of the raised looks that clears the arm, or else the one that gets furthest.
    float best = level;
    raised_ = 0;
    for (float p : kRaisedPitches) {
      if (p <= pitch_) continue;
      const float clear = boom.clearLength(h, wantedAt(p));
      if (clear > best + 0.25f) best = clear, raised_ = p;
      if (best >= kShortArm) break;
    }
  }
  const float lift = raised_ > 0 ? std::max(0.0f, raised_ - pitch_) : 0;
  lift_ = snap ? lift : lift_ + eng::clamp(lift - lift_, -kLiftSpeed * dt, kLiftSpeed * dt);
  const eng::Quat look = eng::Quat::euler(pitch_ + lift_, yaw_, 0);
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
  // The facing the character had before this frame's steps, so the drift never chases a turn the
  // movement made from this very view.
  const float facing = lastYaw_;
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
  const bool looking = lookX != 0 || lookY != 0;
  if (looking) {
    sinceLook_ = 0;
    yaw_ += lookX * yawSpeed * dt;
    pitch_ -= lookY * pitchSpeed * dt;  // the stick or mouse up looks up
  } else {
    sinceLook_ += dt;
  }
  // Only the look input turns the view. The one exception is a slow drift back behind the
  // character after a while of running straight on, and what it closes is only the part of the
  // gap the stick did not make (the walk faces the view's heading plus 90 degrees times the
  // sideways push): chasing that part too would turn the view, and with it the walk, for ever.
  const float side = engine().input().getAxis("Horizontal"), ahead = engine().input().getAxis("Vertical");
  const bool straightOn = !looking && std::fabs(side) < kSideways && ahead > kForward && walked > kRunning;
  runningStraight_ = straightOn ? runningStraight_ + dt : 0;
  // A player who turned drift-back off keeps the view where they left it, pitch included.
  const game::PlayerSettings* settings = game::PlayerSettings::of(engine());
  if (!settings || settings->isOn(game::PlayerSettings::kDriftBack)) {
    if (runningStraight_ >= recentreDelay)
      yaw_ += eng::deltaAngle(yaw_, facing - 90 * side) * share(recentreRate, dt);
    if (sinceLook_ >= recentreDelay) pitch_ += (restPitch - pitch_) * share(recentreRate, dt);
  }
  yaw_ = std::fmod(yaw_, 360.0f);
  if (yaw_ < 0) yaw_ += 360;
  pitch_ = eng::clamp(pitch_, minPitch, maxPitch);

  anchor_ = eng::lerp(anchor_, h, share(followRate, dt));
  place(h, dt, false);
  fadePeopleInTheWay(dt);
}
