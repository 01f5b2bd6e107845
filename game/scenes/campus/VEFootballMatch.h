#pragma once
// Students playing football on the sports ground: two teams of players who run
// for a ball that rolls, bounces off the touchlines and goes back to the middle
// after a goal. The nearest player of each side chases it and kicks it towards the
// other goal or to a team-mate; the others keep their places around the play.
// No colliders: the players are scenery and never stand in a mission's way.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/cast/Cast.h"

class VEFootballMatch : public eng::Component {
 public:
  /// The playing area (x, z), metres; the goals are on its short sides, centred.
  eng::Vec2 pitchMin, pitchMax;
  float goalHalfWidth = 3;
  /// Each player an object with a Humanoid and an Animator with a "Kick" state; the first half
  /// of the list plays towards +Z.
  std::vector<eng::Ref<eng::Object>> players;
  eng::Ref<eng::Object> ball;
  uint32_t seed = 1;

  void start() override;
  void update() override;

  eng::Vec3 ballVelocity() const { return ballVelocity_; }

 private:
  struct Player {
    eng::Vec3 home, velocity;
    float cooldown = 0;
  };
  void kick(size_t who, eng::Vec3 towards, float speed);

  game::cast::Dice dice_;
  std::vector<Player> state_;
  eng::Vec3 ballVelocity_;
  float restart_ = 0;
};
