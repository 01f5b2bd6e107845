#pragma once
// The cut-scenes that end levels, built from their data: who stands where, what
// changes hands, and the shots that show it.
#include "game/level/LevelAuthoring.h"

namespace game::campus {

struct CutSceneDef;

/// What a cut-scene hides when its scripted moment is created (see OnAnimation).
struct CutSceneLinks {
  eng::Object* levelProps = nullptr;
  eng::Object* footpoints = nullptr;
  /// The level's destination marker, cleared from the shots when the scene starts.
  eng::Object* destination = nullptr;
  /// The level's own person the scene's other person acts for, kept out of the scene's shots.
  eng::Object* standsFor = nullptr;
};

/// An inactive cut-scene "CutScene" below `level`. `actorLook` dresses the stand-in of the player.
eng::Object& buildCutScene(eng::Engine& e, eng::Object& level, const CutSceneDef& def,
                           const CharacterLook& actorLook, const CutSceneLinks& links);

}  // namespace game::campus
