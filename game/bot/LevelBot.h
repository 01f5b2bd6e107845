#pragma once
// A bot that plays the running level: it holds the joystick axes ("Horizontal",
// "Vertical", through the Bot input source) so that the player character, or the
// car while it is ridden, follows a navigation path to the level's current goal:
// the car point first when the level has one, then (riding) the player point
// when there is one, and the destination last. It never moves anything itself;
// the stick goes through the same movement rules as a player's thumb.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace eng {
class Engine;
}

namespace game::bot {

/// The stick (horizontal, vertical) that makes Character_Controller head for world yaw `wantedYaw`
/// (degrees) when the main camera's local yaw is `cameraYaw`; the push is full (|h| + |v| >= 1).
eng::Vec2 footStick(float cameraYaw, float wantedYaw);

class LevelBot : public eng::System {
 public:
  explicit LevelBot(eng::Engine& engine) : engine_(engine) {}

  void setOn(bool on);
  bool on() const { return on_; }

  void physicsStep(float dt) override;

  /// What the bot is heading for now, or nullptr (tests and debugging).
  eng::Object* goal() const { return goal_.get(); }
  /// The planned corners towards the goal.
  const std::vector<eng::Vec3>& path() const { return path_; }

 private:
  void release();
  void plan(eng::Vec3 from, eng::Vec3 to);
  eng::Vec3 carrot(eng::Vec3 at, float reach);
  void steerOnFoot(eng::Object& character, eng::Vec3 target);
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
  float slowFor_ = 0;
  float reverseFor_ = 0;
};

}  // namespace game::bot
