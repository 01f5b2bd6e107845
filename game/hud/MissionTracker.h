#pragma once
// Follows the running level for the mission display, without taking part in it:
// the play time from the objective's OK to the goal, the current goal and the
// way there along the navigation path, and how close a chasing guard is. It
// listens to the level's events beside the level runner and changes nothing of
// the level.
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/hud/Guidance.h"

namespace game::hud {

class MissionTracker : public eng::Component {
 public:
  /// Off the planned leg by more than this, metres, the way is planned again at once.
  static constexpr float kOffPathMetres = 2.5f;
  /// The way is planned again this often anyway, seconds (people and doors do not move, but the
  /// mesh point nearest a moving player does).
  static constexpr float kReplanSeconds = 1.5f;

  /// The level is being played: the objective was confirmed and its end is not reached.
  bool playing() const { return started_ && !finished_; }
  bool started() const { return started_; }
  /// The goal was reached (the level-complete sequence is on its way).
  bool finished() const { return finished_; }
  /// Scaled seconds from OK to now, or to the goal once reached.
  double elapsedSeconds() const;
  /// The 0-based level that was played (known once it started).
  int levelIndex() const { return level_; }

  /// The current goal and who heads for it; empty when nothing is in play.
  const GoalChoice& goal() const { return goal_; }
  /// The way to the current goal.
  const GuidePath& path() const { return path_; }
  /// Metres left to the goal along the way; nullopt without a goal.
  std::optional<float> distance() const { return distance_; }
  /// Ground metres between the chasing guard and the player; nullopt on levels without one.
  std::optional<float> chaserDistance() const { return chaser_; }
  /// The chasing guard, while it chases.
  eng::Object* chaser() const { return chaserObject_.get(); }

  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  void onStart();
  void onGoalReached();

  bool started_ = false, finished_ = false;
  double startTime_ = 0, endTime_ = 0;
  int level_ = -1;
  GoalChoice goal_;
  eng::Ref<eng::Object> plannedFor_;
  bool plannedRiding_ = false;
  float sincePlan_ = 0;
  GuidePath path_;
  std::optional<float> distance_, chaser_;
  eng::Ref<eng::Object> chaserObject_;
};

/// A cut-scene or a chase's opening look has the screen: the arrow, the beacon and the path
/// markers step aside meanwhile, and come back when it is over.
bool sceneHasTheScreen(eng::Engine& e);

}  // namespace game::hud
