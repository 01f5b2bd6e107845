/*
 * Starts, stops and times a source's clips. Two timestamps on the engine's real-time clock, the
 * main clip's start and the latest one-shot's end, decide isPlaying() and time(), while the mixer
 * is only told what to sound. Both ways of starting pass canStart() first, and disabling or
 * destroying the source ends in stop(), which clears both timestamps.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystemImpl.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {

AudioSystem::Impl* mixerOf(const Component& c) {
  AudioSystem* system = c.engine().system<AudioSystem>();
  return system ? &system->impl() : nullptr;
}

}  // namespace

double AudioSource::now() const { return engine().time().realtimeSinceStartup; }

void AudioSource::traceStart(const AudioClip& c) {
  engine().trace().emit("sound", {{"source", object().path()}, {"clip", c.name}, {"played", true}});
}

bool AudioSource::canStart(const AudioClip* c, const char* what) {
  if (!c) {
    engine().log().warning("AudioSource on " + object().path() + " has no clip to " + what);
    return false;
  }
  // A disabled source could never be stopped by disabling it, so it does not start at all.
  if (!isActiveAndEnabled()) {
    engine().log().warning("AudioSource on " + object().path() + " is disabled; not playing " + c->name);
    return false;
  }
  return true;
}

void AudioSource::play() {
  if (!canStart(clip.get(), "play")) return;
  AudioSystem::Impl* mixer = mixerOf(*this);
  // Must precede startVoice(), or it would halt the new main voice too; one-shots play on.
  if (mixer) mixer->stopVoices(*this, /*mainOnly=*/true);
  playingClip_ = clip;
  looping_ = loop;
  startedAt_ = now();
  channel_ = mixer ? mixer->startVoice(*this, clip, loop, 1, /*main=*/true) : -1;
  traceStart(*clip);
}

void AudioSource::playOneShot(AudioClipPtr c, float volumeScale) {
  if (!canStart(c.get(), "play once")) return;
  // The later end wins: 2 s begun at 10 and 0.5 s begun at 11 leave 12, not 11.5.
  oneShotsUntil_ = std::max(oneShotsUntil_, now() + c->lengthSeconds());
  if (AudioSystem::Impl* mixer = mixerOf(*this)) mixer->startVoice(*this, c, false, volumeScale, /*main=*/false);
  traceStart(*c);
}

void AudioSource::stop() {
  if (AudioSystem::Impl* mixer = mixerOf(*this)) mixer->stopVoices(*this, /*mainOnly=*/false);
  playingClip_.reset();
  startedAt_ = -1;
  oneShotsUntil_ = -1;
  channel_ = -1;
}

bool AudioSource::isPlaying() const {
  if (startedAt_ < 0 && oneShotsUntil_ < 0) return false;
  const double t = now();
  if (t < oneShotsUntil_) return true;
  if (startedAt_ < 0 || !playingClip_) return false;
  const double length = playingClip_->lengthSeconds();
  // An empty clip counts as finished even when looping.
  if (length <= 0) return false;
  return looping_ || t - startedAt_ < length;
}

float AudioSource::time() const {
  if (startedAt_ < 0 || !playingClip_) return 0;
  const double length = playingClip_->lengthSeconds();
  const double elapsed = now() - startedAt_;
  if (length <= 0) return 0;
  // A 3 s loop started at 10 reads 1.5 at 17.5; the zero length that would give NaN has already
  // returned.
  if (looping_) return float(std::fmod(elapsed, length));
  // startedAt_ stays set after a clip runs out, so its length decides here.
  return elapsed < length ? float(elapsed) : 0;
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

}  // namespace eng
