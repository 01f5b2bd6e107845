#include "game/bot/LevelBot.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/nav/Navigation.h"
#include "game/core/GTConstants.h"
#include "game/level/CarDriveControl.h"
#include "game/level/Character_Controller.h"
#include "game/level/LevelGoal.h"
#include "game/level/SwitchState.h"
#include "game/level/VELevelParameters.h"

namespace game::bot {

namespace {

// Seconds between re-plans: the world moves little in that time, and a plan costs a path query.
constexpr float kReplanSeconds = 1.0f;
// A corner counts as passed this close, metres: on foot about a stride, the car about its length.
constexpr float kFootReach = 0.8f;
constexpr float kCarReach = 3.0f;
// Further than this from the planned line, metres, the plan is made again at once.
constexpr float kOffPath = 2.5f;
// Car steering: degrees of heading error that give full lock.
constexpr float kFullLockDegrees = 25;
// Above this heading error the car slows down to turn tighter, degrees.
constexpr float kSlowTurnDegrees = 60;
constexpr float kSlowTurnThrottle = 0.45f;
// Slower than this for kStuckSeconds counts as stuck, m/s.
constexpr float kStuckSpeed = 0.6f;
constexpr float kStuckSeconds = 0.8f;
constexpr float kReverseSeconds = 1.2f;
// Rolling at least this fast, m/s, the car's observed motion tells its heading.
constexpr float kSeenRolling = 1.5f;
// The car stops this close to the destination's centre, metres, well inside its trigger.
constexpr float kParkDistance = 1.0f;

float flatDistance(eng::Vec3 a, eng::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float yawTowards(eng::Vec3 from, eng::Vec3 to) { return std::atan2(to.x - from.x, to.z - from.z) * eng::kRadToDeg; }

// Distance from `p` to the segment a-b on the ground plane.
float distanceToSegment(eng::Vec3 p, eng::Vec3 a, eng::Vec3 b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0;
  t = eng::clamp01(t);
  return std::hypot(p.x - (a.x + dx * t), p.z - (a.z + dz * t));
}

}  // namespace

eng::Vec2 FootPilot::steer(float cameraYaw, float wantedYaw, eng::Vec3 moved, float dt) {
  // Walking at least this fast, m/s, the observed direction says something.
  constexpr float kSeenWalking = 0.5f;
  // Share of the observed error leaned into the push per second.
  constexpr float kLeanRate = 3;
  const float speed = dt > 0 ? std::hypot(moved.x, moved.z) / dt : 0;
  if (speed > kSeenWalking) {
    const float walked = std::atan2(moved.x, moved.z) * eng::kRadToDeg;
    lean_ += eng::deltaAngle(walked, wantedYaw) * eng::clamp01(kLeanRate * dt);
    lean_ = eng::clamp(lean_, -kMaxLean, kMaxLean);
  }
  const float onScreen = (eng::deltaAngle(cameraYaw, wantedYaw) + lean_) * eng::kDegToRad;
  return {std::sin(onScreen), std::cos(onScreen)};
}

eng::Vec2 keysFor(eng::Vec2 stick) {
  if (std::hypot(stick.x, stick.y) < 0.5f) return {};
  const float way = std::round(std::atan2(stick.x, stick.y) * eng::kRadToDeg / 45) * 45 * eng::kDegToRad;
  const float h = std::round(std::sin(way)), v = std::round(std::cos(way));
  return eng::keyboardAxes(h < 0, h > 0, v > 0, v < 0);
}

eng::Vec2 KeyboardHands::press(eng::Vec2 wanted, float dt) {
  clock_ += dt;
  seen_.push_back({clock_, keysFor(wanted)});
  // The newest wish at least a reaction old is what the hands are doing now.
  const double seenBy = clock_ - limits_.reactionSeconds + 1e-6;
  while (seen_.size() > 1 && seen_[1].at <= seenBy) seen_.pop_front();
  if (seen_.front().at > seenBy) return held_;
  const eng::Vec2 due = seen_.front().keys;
  if ((due.x != held_.x || due.y != held_.y) && clock_ - changedAt_ >= limits_.correctionSeconds - 1e-6) {
    held_ = due;
    changedAt_ = clock_;
  }
  return held_;
}

void LevelBot::setHumanLimits(std::optional<HumanLimits> limits) {
  if (limits) hands_.emplace(*limits);
  else hands_.reset();
}

void LevelBot::setOn(bool on) {
  on_ = on;
  waitedIn_.reset();
  if (!on) {
    // Switched off, the bot lets go at once, whatever hands it plays with.
    engine_.input().setAxis("Horizontal", eng::InputSource::Bot, 0);
    engine_.input().setAxis("Vertical", eng::InputSource::Bot, 0);
    if (hands_) hands_.emplace(HumanLimits(*hands_->limits()));
  }
  goal_.reset();
  path_.clear();
}

void LevelBot::release() { hold(0, 0); }

void LevelBot::hold(float horizontal, float vertical) {
  if (hands_) {
    const eng::Vec2 keys = hands_->press({horizontal, vertical}, stepDt_);
    horizontal = keys.x;
    vertical = keys.y;
  }
  engine_.input().setAxis("Horizontal", eng::InputSource::Bot, horizontal);
  engine_.input().setAxis("Vertical", eng::InputSource::Bot, vertical);
}

void LevelBot::plan(eng::Vec3 from, eng::Vec3 to) {
  path_.clear();
  eng::NavSystem* nav = engine_.system<eng::NavSystem>();
  if (!nav || !nav->findPath(from, to, path_) || path_.empty()) path_ = {from, to};
  // The walk ends in the goal's middle, not at the nearest mesh point, so the trigger is entered.
  path_.back() = {to.x, path_.back().y, to.z};
  next_ = path_.size() > 1 ? 1 : 0;
  sincePlan_ = 0;
}

eng::Vec3 LevelBot::carrot(eng::Vec3 at, float reach) {
  while (next_ + 1 < path_.size() && flatDistance(at, path_[next_]) < reach) ++next_;
  return path_[next_];
}

void LevelBot::physicsStep(float dt) {
  if (!on_) return;
  stepDt_ = dt;
  VELevelParameters* level = VELevelParameters::instance.get();
  SwitchState* sw = SwitchState::instance.get();
  if (!level || !sw || !level->object().activeInHierarchy()) return release();

  eng::Object& root = level->object();
  const LevelGoal now = currentLevelGoal(*level);
  const bool riding = now.riding;
  eng::Object* mover = now.mover;
  if (!mover) return release();
  eng::Object* goal = now.goal;
  if (!goal) return release();
  if (waitedIn_.get() != &root) {
    waitedIn_ = root;
    waited_ = 0;
  }
  // Legs held (a chase's opening look, a catch): nobody has control, and the wait has not begun.
  if (const auto* legs = mover->getComponent<Character_Controller>(); legs && !legs->enabled()) return release();
  if (waited_ < reactionDelay_) {
    waited_ += dt;
    return release();
  }

  const eng::Vec3 at = mover->position();
  sincePlan_ += dt;
  const bool offPath = next_ > 0 && next_ < path_.size() && distanceToSegment(at, path_[next_ - 1], path_[next_]) > kOffPath;
  if (goal != goal_.get() || riding != riding_ || sincePlan_ >= kReplanSeconds || offPath || path_.empty()) {
    if (goal != goal_.get() || riding != riding_) {
      slowFor_ = reverseFor_ = 0;
      lastPosition_ = at;
      foot_.reset();
    }
    goal_ = goal;
    riding_ = riding;
    plan(at, goal->position());
  }

  if (riding) {
    const bool park = goal->compareTag(GTConstants::kTagDestination) && flatDistance(at, goal->position()) < kParkDistance;
    steerCar(*mover, carrot(at, kCarReach), dt, park);
  } else {
    steerOnFoot(*mover, carrot(at, kFootReach), dt);
  }
}

void LevelBot::steerOnFoot(eng::Object& character, eng::Vec3 target, float dt) {
  // What the player sees: the main camera's heading in the world.
  float cameraYaw = 0;
  if (eng::Camera* cam = eng::Camera::main()) {
    const eng::Vec3 f = cam->object().forward();
    cameraYaw = std::atan2(f.x, f.z) * eng::kRadToDeg;
  }
  const eng::Vec3 at = character.position();
  const eng::Vec2 stick = foot_.steer(cameraYaw, yawTowards(at, target), at - lastPosition_, dt);
  lastPosition_ = at;
  hold(stick.x, stick.y);
}

void LevelBot::steerCar(eng::Object& car, eng::Vec3 target, float dt, bool park) {
  const eng::Vec3 at = car.position();
  const float speed = dt > 0 ? flatDistance(at, lastPosition_) / dt : 0;
  const eng::Vec3 previous = lastPosition_;
  lastPosition_ = at;
  if (park) {
    // Inside the destination: stand still, since every new entry would report it again.
    slowFor_ = reverseFor_ = 0;
    return release();
  }
  // Which way the car goes, as the driver sees it: the way it is seen to move once it rolls
  // forwards, else the way its camera looks.
  float heading = car.eulerAngles().y;
  const eng::Vec3 moved = at - previous;
  if (CarDriveControl* drive = car.getComponent<CarDriveControl>(); drive && drive->carCamera) {
    const eng::Vec3 f = drive->carCamera->forward();
    heading = std::atan2(f.x, f.z) * eng::kRadToDeg;
  }
  if (speed > kSeenRolling && reverseFor_ <= 0 && dot(moved, car.forward()) > 0)
    heading = std::atan2(moved.x, moved.z) * eng::kRadToDeg;
  const float error = eng::deltaAngle(heading, yawTowards(at, target));
  if (reverseFor_ > 0) {
    // Backing off a wall; the car steers the other way while reversing.
    reverseFor_ -= dt;
    return hold(error > 0 ? -1.0f : 1.0f, -1);
  }
  slowFor_ = speed < kStuckSpeed ? slowFor_ + dt : 0;
  if (slowFor_ > kStuckSeconds) {
    slowFor_ = 0;
    reverseFor_ = kReverseSeconds;
  }
  const float steer = eng::clamp(error / kFullLockDegrees, -1, 1);
  hold(steer, std::fabs(error) > kSlowTurnDegrees ? kSlowTurnThrottle : 1.0f);
}

}  // namespace game::bot
