#pragma once
// The level runner of the gameplay scene: starts the selected level when the
// player confirms the objective, and ends it when the character or the car
// reaches the destination (completion) or a chasing guard catches the player
// (failure).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

class GTGamePlayUIManager;
class VELevelParameters;
class smoothFollowPosition;
namespace game {
class GuardGrab;
}

class GTGamePlayManager : public eng::Component {
 public:
  /// The in-level interface controller; its object is the whole in-level interface. Required.
  eng::Ref<GTGamePlayUIManager> _gpUIManager;
  /// The level objects, index = 0-based level; one per level, each with a VELevelParameters.
  std::vector<eng::Ref<eng::Object>> _levelsParms;
  /// The player character in use: the scene's default one, replaced by a level's `_character`.
  eng::Ref<eng::Object> _TPPlayer;
  /// Authoring reference to the follow camera.
  eng::Ref<smoothFollowPosition> _TPCamera;
  /// Play `levelNo` instead of the selected level (authoring switch for testing a level).
  bool testLevel = false;
  int32_t levelNo = 0;
  /// A prop that only level 0 keeps.
  eng::Ref<eng::Object> schoolBag;
  /// The school environment, activated when the runner is enabled.
  eng::Ref<eng::Object> environment;

  /// The level-failed sequence; called by a chasing guard that touches the player. When the
  /// level's chasing guard is within reach it first grabs the player (GuardGrab), the rest
  /// following once the grab is over.
  void TimeOverGameOver();
  /// Starts a level countdown of `seconds` (scaled time, shown through updateTimeUI); when it
  /// reaches 0 the level fails. The game's levels have no time limit, so nothing calls this
  /// today; it is here for a mode that wants one.
  void StartLevelTimer(int32_t seconds);

  /// Descriptor of the running level, or null before the level starts.
  VELevelParameters* currentLevel() const;

  void onEnable() override;
  void start() override;
  void onDisable() override;

 private:
  void GTGamePlayUIManager_OnStartGame();
  void PlayerTriggerHandler_onPlayerRached();
  void CarTriggerHandler_onCarReached();
  /// Common start of both destination paths; false when the level has already ended.
  bool BeginLevelEnd();
  void ShowLevelComplete();
  void ShowLevelFailed();
  eng::Task GameOverAfterGrabCR();
  eng::Task ShowLevelCmpltCR();
  eng::Task CutSceneEndCR(int cutSceneTime);
  eng::Task LevelTimerCR();

  int32_t _timerCurrentValue = 0;
  bool _timerFlag = true;
  eng::Ref<VELevelParameters> _currentLevelScript;
  // Set once the level has been won or lost: a car that re-enters the destination, or a guard
  // that touches the player during the completion pause, must not end the level a second time
  // (a second completion would unlock a level nobody played).
  bool _levelEnded = false;
  // The guard grabbing the player before the level fails.
  eng::Ref<game::GuardGrab> _catching;
};
