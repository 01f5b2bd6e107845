#pragma once
// A bot that plays the running level: it holds the joystick axes ("Horizontal",
// "Vertical", through the Bot input source) so that the player character, or the
// car while it is ridden, follows a navigation path to the level's current goal:
// the car point first when the level has one, then (riding) the player point
// when there is one, and the destination last. It never moves anything itself;
// the stick goes through the same movement rules as a player's thumb.
#include <deque>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace eng {
class Engine;
}

namespace game::bot {

/// Steers on foot as a player's thumb does: it pushes the stick towards where it wants to go as
/// that direction appears on screen (relative to the camera's world heading), and leans the push
/// a little when the character is seen to walk off that line. It knows nothing of the movement
/// rule, so a camera whose heading does not match the way the character walks defeats it.
class FootPilot {
 public:
  /// Most the push is leaned to correct the observed walk, degrees: enough for a stick that is not
  /// linear, far too little to hide controls that point elsewhere.
  static constexpr float kMaxLean = 25;

  /// The stick (horizontal, vertical) towards world yaw `wantedYaw` (degrees) under a camera whose
  /// world heading is `cameraYaw`, having seen the character move by `moved` over `dt` seconds.
  eng::Vec2 steer(float cameraYaw, float wantedYaw, eng::Vec3 moved, float dt);
  void reset() { lean_ = 0; }

 private:
  float lean_ = 0;
};

/// How fast a person's hands are, for a bot that must play no better than one.
struct HumanLimits {
  /// Seconds from seeing something to the hand acting on it (what it presses now is what it
  /// would have pressed this long ago).
  float reactionSeconds = 0.5f;
  /// Fewest seconds between two changes of the keys held.
  float correctionSeconds = 0.25f;
};

/// A person's hands on the keyboard: each axis full or nothing, the nearest of the eight ways to
/// the push wanted, pressed `reactionSeconds` late, changed no more often than
/// `correctionSeconds`.
class KeyboardHands {
 public:
  explicit KeyboardHands(HumanLimits limits) : limits_(limits) {}
  /// The axes held after `dt` more seconds, when the push wanted now is `wanted`.
  eng::Vec2 press(eng::Vec2 wanted, float dt);
  const HumanLimits* limits() const { return &limits_; }

 private:
  struct Seen {
    double at;
    eng::Vec2 keys;
  };
  HumanLimits limits_;
  double clock_ = 0, changedAt_ = -1e9;
  std::deque<Seen> seen_;
  eng::Vec2 held_;
};

/// The keys nearest to the push `stick`: nothing for a push under half way, else the one of the
/// eight ways (four keys and four pairs) closest in direction.
eng::Vec2 keysFor(eng::Vec2 stick);

class LevelBot : public eng::System {
 public:
  explicit LevelBot(eng::Engine& engine) : engine_(engine) {}

  void setOn(bool on);
  bool on() const { return on_; }
  /// Scaled seconds the bot stands before it plays each level it meets, counted from when it
  /// has control of the character there (0: none).
  void setReactionDelay(float seconds) { reactionDelay_ = seconds; }
  /// Plays with a person's limits (the keyboard, late and seldom corrected), or with none.
  void setHumanLimits(std::optional<HumanLimits> limits);

  void physicsStep(float dt) override;

  /// What the bot is heading for now, or nullptr (tests and debugging).
  eng::Object* goal() const { return goal_.get(); }
  /// The planned corners towards the goal.
  const std::vector<eng::Vec3>& path() const { return path_; }

 private:
  void release();
  void plan(eng::Vec3 from, eng::Vec3 to);
  eng::Vec3 carrot(eng::Vec3 at, float reach);
  void steerOnFoot(eng::Object& character, eng::Vec3 target, float dt);
  void steerCar(eng::Object& car, eng::Vec3 target, float dt, bool park);
  void hold(float horizontal, float vertical);

  eng::Engine& engine_;
  bool on_ = false;
  bool riding_ = false;
  eng::Ref<eng::Object> goal_;
  std::vector<eng::Vec3> path_;
  size_t next_ = 0;
  float sincePlan_ = 0;
  // Stuck handling: how long the mover has crept, and how long to back off for.
  eng::Vec3 lastPosition_;
  FootPilot foot_;
  float slowFor_ = 0;
  float reverseFor_ = 0;
  float reactionDelay_ = 0, waited_ = 0;
  std::optional<KeyboardHands> hands_;
  float stepDt_ = 0;
  eng::Ref<eng::Object> waitedIn_;
};

}  // namespace game::bot
