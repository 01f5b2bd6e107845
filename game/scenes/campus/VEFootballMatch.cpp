#include "game/scenes/campus/VEFootballMatch.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

namespace {
/// Running and jogging speeds, m/s, and how quickly a player changes speed, m/s².
constexpr float kChaseSpeed = 3.8f, kJogSpeed = 2.2f, kAcceleration = 5;
/// The ball loses this share of its speed per second rolling, and this much at a bounce.
constexpr float kRollingLoss = 0.7f, kBounceKeep = 0.55f;
/// A player this close to the ball, metres, can kick it.
constexpr float kKickReach = 0.55f;
constexpr float kTurnDegreesPerSecond = 400;
constexpr float kBallRadius = 0.11f;
}  // namespace

void VEFootballMatch::start() {
  dice_ = game::cast::Dice(seed);
  state_.resize(players.size());
  for (size_t i = 0; i < players.size(); ++i)
    if (eng::Object* p = players[i].get()) state_[i].home = p->position();
}

void VEFootballMatch::kick(size_t who, eng::Vec3 towards, float speed) {
  eng::Object* b = ball.get();
  if (!b) return;
  eng::Vec3 d = towards - b->position();
  d.y = 0;
  const float spread = (dice_.unit() - 0.5f) * 40;
  ballVelocity_ = eng::Quat::euler(0, spread, 0) * d.normalized() * speed;
  state_[who].cooldown = 1.2f;
  if (eng::Object* p = players[who].get())
    if (auto* a = p->getComponent<eng::Animator>()) a->play("Kick");
}

void VEFootballMatch::update() {
  eng::Object* b = ball.get();
  const float dt = engine().time().deltaTime;
  if (!b || dt <= 0 || state_.size() != players.size()) return;
  const eng::Vec3 centre{(pitchMin.x + pitchMax.x) / 2, kBallRadius, (pitchMin.y + pitchMax.y) / 2};

  // The ball rolls, slows, bounces off the lines; a goal sends it back to the middle.
  eng::Vec3 at = b->position() + ballVelocity_ * dt;
  ballVelocity_ = ballVelocity_ * std::exp(-kRollingLoss * dt);
  const bool inGoalMouth = std::fabs(at.x - centre.x) < goalHalfWidth;
  if (restart_ > 0) {
    restart_ -= dt;
    if (restart_ <= 0) at = centre, ballVelocity_ = {};
  } else if ((at.z < pitchMin.y || at.z > pitchMax.y) && inGoalMouth) {
    restart_ = 1.5f;  // in the net: a moment, then kick-off again
  }
  if (restart_ <= 0) {
    if (at.x < pitchMin.x || at.x > pitchMax.x) {
      at.x = eng::clamp(at.x, pitchMin.x, pitchMax.x);
      ballVelocity_.x *= -kBounceKeep;
    }
    if ((at.z < pitchMin.y || at.z > pitchMax.y) && !inGoalMouth) {
      at.z = eng::clamp(at.z, pitchMin.y, pitchMax.y);
      ballVelocity_.z *= -kBounceKeep;
    }
  }
  at.y = kBallRadius;
  b->setPosition(at);

  const size_t half = players.size() / 2;
  size_t chaser[2] = {SIZE_MAX, SIZE_MAX};
  float nearest[2] = {1e9f, 1e9f};
  for (size_t i = 0; i < players.size(); ++i) {
    eng::Object* p = players[i].get();
    if (!p) continue;
    const int team = i < half ? 0 : 1;
    const float d = eng::distance(p->position(), at);
    if (d < nearest[team]) nearest[team] = d, chaser[team] = i;
  }
  for (size_t i = 0; i < players.size(); ++i) {
    eng::Object* p = players[i].get();
    if (!p) continue;
    Player& s = state_[i];
    s.cooldown = std::max(0.0f, s.cooldown - dt);
    const int team = i < half ? 0 : 1;
    const eng::Vec3 goal{centre.x, 0, team == 0 ? pitchMax.y + 1 : pitchMin.y - 1};
    const eng::Vec3 pos = p->position();
    eng::Vec3 target;
    float topSpeed;
    if (i == chaser[team] && restart_ <= 0) {
      // Round behind the ball, facing the goal it should go into.
      eng::Vec3 toGoal = goal - at;
      toGoal.y = 0;
      target = at - toGoal.normalized() * 0.35f;
      topSpeed = kChaseSpeed;
      if (eng::distance(pos, at) < kKickReach && s.cooldown <= 0) {
        const size_t mate = team == 0 ? (i + 1) % half : half + (i - half + 1) % (players.size() - half);
        eng::Object* m = players[mate].get();
        if (m && mate != i && dice_.unit() < 0.45f) kick(i, m->position(), 5.5f);
        else kick(i, goal, 8);
      }
    } else {
      // Keep a place in the formation, shifted with the play.
      target = s.home + (at - centre) * 0.55f;
      topSpeed = kJogSpeed;
    }
    target.y = 0;
    eng::Vec3 to = target - pos;
    to.y = 0;
    const float dist = to.length();
    const float wanted = std::min(topSpeed, dist * 1.5f);
    const eng::Vec3 want = dist > 1e-3f ? to * (wanted / dist) : eng::Vec3{};
    s.velocity = eng::moveTowards(s.velocity, want, kAcceleration * dt);
    p->setPosition(pos + s.velocity * dt);
    // Face where they run, or the ball when they stand.
    eng::Vec3 look = s.velocity.length() > 0.4f ? s.velocity : at - pos;
    look.y = 0;
    if (look.length() > 1e-3f) {
      const float yaw = std::atan2(look.x, look.z) * eng::kRadToDeg;
      const float now = p->rotation().eulerAngles().y;
      p->setRotation(eng::Quat::euler(0, now + eng::clamp(eng::deltaAngle(now, yaw), -kTurnDegreesPerSecond * dt,
                                                          kTurnDegreesPerSecond * dt),
                                      0));
    }
  }
}
