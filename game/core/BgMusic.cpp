/*
 * Sets the volume of the sound manager's music source, looked up afresh on each call; an empty
 * source is skipped.
 */
#include "game/core/BgMusic.h"

#include "game/core/GTSoundManager.h"

void BgMusic::lowBgMusic() { setMusicVolume(kLowVolume); }

void BgMusic::highBgMusic() { setMusicVolume(kHighVolume); }

void BgMusic::setMusicVolume(float volume) {
  GTSoundManager* manager = GTSoundManager::instance_.get();
  if (!manager) return;
  bgMusic = manager->_audioSource;
  if (eng::AudioSource* source = bgMusic.get()) source->volume = volume;
}
