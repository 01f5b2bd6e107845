#pragma once
// Descriptor of one level: where the player starts, which character plays it,
// how it ends. One sits on each level object; the objects wait, inactive, in the
// gameplay scene until the runner activates the selected one.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class VELevelParameters : public eng::Component {
 public:
  /// The level ends with a cut-scene instead of the 1-second pause.
  bool _haveCutScene = false;
  /// Seconds of scaled time from the start of the cut-scene to the level-complete dialog.
  int32_t cutSceneTime = 5;
  /// The cut-scene, activated when the destination is reached.
  eng::Ref<eng::Object> _cutScene;
  /// Where the player character is put (position, then rotation) when the level starts; optional.
  eng::Ref<eng::Object> _playerPos;
  /// Authoring reference only.
  eng::Ref<eng::Object> _carPos;
  /// Authoring reference only.
  eng::Ref<eng::Object> _playerPoint;
  /// The level's own player character; when set it replaces the scene's default character.
  eng::Ref<eng::Object> _character;
  /// Authoring reference only.
  eng::Ref<eng::Object> _vehicle;
  /// On-foot path markers, hidden when the character gets into the car; optional.
  eng::Ref<eng::Object> _playerFootpoints;
  /// Car path markers, shown when the character gets into the car; optional.
  eng::Ref<eng::Object> _carFootpoints;
  /// The level's chasing guard, deactivated when the level is completed; optional.
  eng::Ref<eng::Object> _guardForChasing;

  /// The descriptor that most recently became active (the running level's). Outlives the scene.
  static inline eng::Ref<VELevelParameters> instance;

  void awake() override { instance = this; }
};
