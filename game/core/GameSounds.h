#pragma once
// The game's sounds, made in code rather than loaded from files, and the sound
// manager object as a scene authors it.
#include "engine/audio/Audio.h"

namespace eng {
class Engine;
}
class GTSoundManager;

/// Every clip the game plays. Clip names are what the "sound" trace lines show.
struct GameSounds {
  /// "MMMusic": cheerful major-key loop, 8 s.
  eng::AudioClipPtr menuMusic;
  /// "GPMusic": driving minor-key loop, 8 s.
  eng::AudioClipPtr gameplayMusic;
  /// "BTNClickSFX": button click, 0.05 s.
  eng::AudioClipPtr buttonClick;
  /// "GameOverSFX": falling jingle, about 1.4 s.
  eng::AudioClipPtr gameOver;
  /// "GameCmpltSFX": rising jingle, about 1 s.
  eng::AudioClipPtr levelComplete;
  /// "TypingSFX": the objective dialog's key click, 0.025 s (shorter than one typed character).
  eng::AudioClipPtr typing;
};

/// The game's clips, synthesised on first use (a few milliseconds) and shared for the run.
const GameSounds& gameSounds();

/// Builds the "SoundManager" object as a scene holds it: the manager and its effects source on the object,
/// the looping music source on its child "Music", all five clips assigned, nothing playing on awake.
/// When a manager already exists for the run, the copy built here removes itself when it is created,
/// so use GTSoundManager::instance_ for the live manager.
GTSoundManager& buildSoundManager(eng::Engine& engine);
