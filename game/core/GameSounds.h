#pragma once
// The game's sounds and the sound manager object as a scene authors it. Music is
// made from our own scores (assets/music) through the General MIDI synthesizer when
// sound can be heard (the looping themes streamed as they play, the jingles rendered
// whole); a silent or headless run gets small synthesised stand-ins of the same names
// instead, as nobody hears them.
#include <array>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/core/SoundEffects.h"

namespace eng {
class Engine;
}
class GTSoundManager;

/// Seconds a jingle rings on after its last beat (its score's length plus this stays under 3 s).
inline constexpr double kJingleRingSeconds = 0.8;

/// Every clip the game plays. Clip names are what the "sound" trace lines show.
struct GameSounds {
  /// "MMMusic": the menu theme, a seamless loop (38 s streamed; 8 s stand-in).
  eng::AudioClipPtr menuMusic;
  /// "GPMusic": the busier gameplay theme, a seamless loop (32 s streamed; 8 s stand-in).
  eng::AudioClipPtr gameplayMusic;
  /// "BTNClickSFX": button click, 0.07 s.
  eng::AudioClipPtr buttonClick;
  /// "GameOverSFX": gentle falling jingle, under 3 s.
  eng::AudioClipPtr gameOver;
  /// "GameCmpltSFX": bright rising jingle, under 3 s.
  eng::AudioClipPtr levelComplete;
  /// "TypingSFX": the objective dialog's key tick, 0.025 s (shorter than one typed character).
  eng::AudioClipPtr typing;
  /// Footstep takes per ground (index: sfx::Ground).
  std::array<std::vector<eng::AudioClipPtr>, 4> footsteps;
  /// The car engine's loops, idle first.
  std::vector<eng::AudioClipPtr> carEngine;
  eng::AudioClipPtr carDoor;
  eng::AudioClipPtr whistle;
};

/// The game's clips, made on first use and shared for the run. The music is rendered from the
/// scores when the run's sound is heard (see soundIsHeard), else synthesised.
const GameSounds& gameSounds();

/// Starts rendering the music on a worker thread when the run's sound is heard (the splash
/// calls it, so the music is ready by the menus); gameSounds() waits for it. Once per run.
void startRenderingMusic();

/// Whether the run's sound is heard (or recorded): only then are the world's sounds worth making.
bool soundIsHeard();

/// Builds the "SoundManager" object as a scene holds it: the manager and its effects source on the object,
/// the looping music source on its child "Music", all five clips assigned, nothing playing on awake.
/// When a manager already exists for the run, the copy built here removes itself when it is created,
/// so use GTSoundManager::instance_ for the live manager.
GTSoundManager& buildSoundManager(eng::Engine& engine);
