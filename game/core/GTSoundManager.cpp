#include "game/core/GTSoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"
#include "game/core/GTConstants.h"

void GTSoundManager::awake() {
  // The first manager persists for the run; a copy brought by a later scene removes its whole object.
  eng::claimSingleInstance(instance_, *this);
}

void GTSoundManager::start() { audioSource_Sounds = object().getComponent<eng::AudioSource>(); }

void GTSoundManager::PlayMusic(SoundName name) {
  const int index = int(name);
  if (index < 0 || index > int(SoundName::GameCmpltSFX)) return;
  // Music (the first two names) loops on the music source; effects play once on the effects source.
  static constexpr eng::AudioClipPtr GTSoundManager::*kClips[] = {
      &GTSoundManager::MMMusic, &GTSoundManager::GPMusic, &GTSoundManager::BTNClickSFX,
      &GTSoundManager::GameOverSFX, &GTSoundManager::GameCmpltSFX};
  const bool music = name == SoundName::MMMUSIC || name == SoundName::GPMusic;
  // An effect asked for before the first run (same frame as the load) would otherwise be lost.
  if (!music && !audioSource_Sounds) audioSource_Sounds = object().getComponent<eng::AudioSource>();
  eng::AudioSource* source = music ? _audioSource.get() : audioSource_Sounds.get();
  if (!source) {
    engine().log().warning("GTSoundManager on " + object().path() + " has no " + (music ? "music" : "effects") +
                           " source");
    return;
  }
  source->clip = this->*kClips[index];
  source->loop = music;
  const char* muteKey = music ? GTConstants::kKEYISMUSICMUTE : GTConstants::kKEYISSOUNDMUTE;
  if (engine().prefs().getInt(muteKey, 0) == 0) source->play();
}

void GTSoundManager::StopMusic() {
  if (eng::AudioSource* s = _audioSource.get()) s->stop();
}

void GTSoundManager::StopSound() {
  if (eng::AudioSource* s = audioSource_Sounds.get()) s->stop();
}
