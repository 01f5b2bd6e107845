#pragma once
// The game's music and sound effects: one manager for the whole run, with a
// looping music source and an effects source that plays one effect at a time.
// Every request consults the matching mute switch of the stored settings.
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class GTSoundManager : public eng::Component {
 public:
  /// What PlayMusic can play; music goes to the music source and loops, effects to the effects source.
  enum class SoundName : int {
    MMMUSIC = 0,
    GPMusic = 1,
    BTNClickSFX = 2,
    GameOverSFX = 3,
    GameCmpltSFX = 4,
  };

  /// The single manager of the run; empty until the first one is created. Callers skip their call when empty.
  static inline eng::Ref<GTSoundManager> instance_;

  /// Music source, set at authoring time (usually on a child of the manager's object).
  eng::Ref<eng::AudioSource> _audioSource;

 private:
  /// Effects source: the source on the manager's own object, taken when the manager first runs.
  eng::Ref<eng::AudioSource> audioSource_Sounds;

 public:
  /// Menu music.
  eng::AudioClipPtr MMMusic;
  /// Gameplay music.
  eng::AudioClipPtr GPMusic;
  /// Button click.
  eng::AudioClipPtr BTNClickSFX;
  /// Level failed.
  eng::AudioClipPtr GameOverSFX;
  /// Level complete.
  eng::AudioClipPtr GameCmpltSFX;

  /// Puts the named clip on its source with its loop flag, then starts it from the beginning unless its
  /// switch is muted. Music restarts even when the same piece is playing; an effect cuts off the last one.
  /// Values outside the enumeration are ignored.
  void PlayMusic(SoundName name);
  /// Stops the music source.
  void StopMusic();
  /// Stops the effects source.
  void StopSound();

  /// The effects source (empty before the first run).
  eng::AudioSource* effectsSource() const { return audioSource_Sounds.get(); }

  void awake() override;
  void start() override;
};
