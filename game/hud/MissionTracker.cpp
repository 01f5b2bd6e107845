#include "game/hud/MissionTracker.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "game/core/GTSessionManager.h"
#include "game/hud/ChaseOpening.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

namespace game::hud {

namespace {
// A corner counts as reached this close, metres: on foot about a stride, the car about its length.
constexpr float kFootReach = 1.0f;
constexpr float kCarReach = 3.0f;
}  // namespace

bool sceneHasTheScreen(eng::Engine& e) {
  VELevelParameters* level = VELevelParameters::instance.get();
  eng::Object* cut = level && level->_haveCutScene ? level->_cutScene.get() : nullptr;
  return (cut && cut->activeInHierarchy()) || runningChaseOpening(e);
}

void MissionTracker::onEnable() {
  GTGamePlayUIManager::OnStartGame.add(this, &MissionTracker::onStart);
  VEPlayerTriggerHandler::onPlayerRached.add(this, &MissionTracker::onGoalReached);
  VECarTriggerHandler::onCarReached.add(this, &MissionTracker::onGoalReached);
}

void MissionTracker::onDisable() {
  GTGamePlayUIManager::OnStartGame.remove(this, &MissionTracker::onStart);
  VEPlayerTriggerHandler::onPlayerRached.remove(this, &MissionTracker::onGoalReached);
  VECarTriggerHandler::onCarReached.remove(this, &MissionTracker::onGoalReached);
}

void MissionTracker::onStart() {
  if (started_) return;
  started_ = true;
  startTime_ = engine().time().time;
}

void MissionTracker::onGoalReached() {
  // The car may enter the destination more than once; the first entry is the finish.
  if (!started_ || finished_) return;
  finished_ = true;
  endTime_ = engine().time().time;
  // Still the level played: the runner moves the selection on only at the dialog.
  level_ = GTSessionManager::_selectedLvl;
}

double MissionTracker::elapsedSeconds() const {
  if (!started_) return 0;
  return (finished_ ? endTime_ : engine().time().time) - startTime_;
}

void MissionTracker::update() {
  goal_ = {};
  distance_.reset();
  chaser_.reset();
  chaserObject_.reset();
  VELevelParameters* level = VELevelParameters::instance.get();
  if (!started_ || !level || !level->object().activeInHierarchy()) return;
  if (!finished_) level_ = GTSessionManager::_selectedLvl;
  // The play time starts when the player gets control, after a chase's opening look.
  if (!finished_ && runningChaseOpening(engine())) startTime_ += engine().time().deltaTime;

  goal_ = currentGoal(*level);
  if (eng::Object* guard = level->_guardForChasing.get(); guard && guard->activeInHierarchy() && goal_.mover) {
    chaserObject_ = guard;
    const eng::Vec3 a = guard->position(), b = goal_.mover->position();
    chaser_ = std::hypot(a.x - b.x, a.z - b.z);
  }
  if (!goal_.mover || !goal_.goal || finished_) return;

  const eng::Vec3 at = goal_.mover->position();
  sincePlan_ += engine().time().deltaTime;
  if (goal_.goal != plannedFor_.get() || goal_.riding != plannedRiding_ || path_.empty() ||
      sincePlan_ >= kReplanSeconds || path_.offPath(at) > kOffPathMetres) {
    path_.plan(at, goal_.goal->position());
    plannedFor_ = goal_.goal;
    plannedRiding_ = goal_.riding;
    sincePlan_ = 0;
  }
  path_.advance(at, goal_.riding ? kCarReach : kFootReach);
  distance_ = path_.remaining(at);
}

}  // namespace game::hud
