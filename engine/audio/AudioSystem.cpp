#include "engine/audio/Audio.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioSystemImpl.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Visual.h"

namespace eng {

namespace {

AudioSystem* g_active = nullptr;

/// Mixer channels: one per sounding clip. Music, effects and the typing sound use a handful;
/// when all are busy a further clip stays silent (its source still times it).
constexpr int kMixerChannels = 32;
/// Device buffer, sample frames: ~23 ms at 44100 Hz. Smaller risks underruns, larger delays clicks.
constexpr int kDeviceBufferFrames = 1024;

bool soundHardwareOrServerPresent() {
  if (::access("/dev/snd", F_OK) == 0) return true;
  if (std::getenv("PULSE_SERVER")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime) return false;
  std::string dir(runtime);
  return ::access((dir + "/pulse/native").c_str(), F_OK) == 0 || ::access((dir + "/pipewire-0").c_str(), F_OK) == 0;
}

int mixerVolume(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

// ---------------------------------------------------------------- device

bool AudioSystem::Impl::open() {
  auto tryOpen = [this]() -> bool {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, kDeviceBufferFrames) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    sdlAudio = mixerOpen = true;
    Mix_AllocateChannels(kMixerChannels);
    Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "";
    return true;
  };
  // With no sound card and no sound server at all, probing the real drivers only fills the
  // terminal with the sound library's complaints: go to the silent driver at once.
  bool nothingToProbe = !std::getenv("SDL_AUDIODRIVER") && !soundHardwareOrServerPresent();
  if (!nothingToProbe && tryOpen()) {
    log->info("Sound output: " + driver + " driver, " + std::to_string(deviceRate) + " Hz");
    return true;
  }
  // SDL does not fall back by itself when the default driver finds no device; the dummy driver
  // consumes the mix at the device's pace, so playback timing stays as it would be.
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (tryOpen()) {
    log->info("No sound device; playing silently");
    return true;
  }
  log->warning(std::string("Sound mixer unavailable, playing silently: ") + SDL_GetError());
  return false;
}

void AudioSystem::Impl::close() {
  if (mixerOpen) {
    Mix_HaltChannel(-1);
    for (Voice& v : voices)
      if (AudioSource* s = v.source.get(); s && v.main) s->channel_ = -1;
    voices.clear();
    for (auto& [key, entry] : chunks) Mix_FreeChunk(entry.chunk);
    chunks.clear();
    Mix_CloseAudio();
    mixerOpen = false;
  }
  if (sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdlAudio = false;
}

// ---------------------------------------------------------------- chunks

Mix_Chunk* AudioSystem::Impl::chunkFor(const AudioClipPtr& clip) {
  auto it = chunks.find(clip.get());
  if (it != chunks.end()) {
    if (it->second.clip.lock() == clip) return it->second.chunk;
    Mix_FreeChunk(it->second.chunk);  // stale: an earlier clip lived at this address
    chunks.erase(it);
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(std::clamp(clip->channels, 1, 2)), AudioClip::kSampleRate, deviceFormat, Uint8(deviceChannels),
                        deviceRate) < 0)
    return nullptr;
  const int bytes = int(clip->samples.size() * sizeof(int16_t));
  cvt.len = bytes;
  cvt.buf = static_cast<Uint8*>(SDL_malloc(size_t(bytes) * size_t(std::max(cvt.len_mult, 1))));
  if (!cvt.buf) return nullptr;
  std::memcpy(cvt.buf, clip->samples.data(), size_t(bytes));
  int length = bytes;
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) != 0) {
      SDL_free(cvt.buf);
      return nullptr;
    }
    length = cvt.len_cvt;
  }
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(cvt.buf, Uint32(length));
  if (!chunk) {
    SDL_free(cvt.buf);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk then frees the converted samples too
  chunks[clip.get()] = {clip, chunk};
  return chunk;
}

void AudioSystem::Impl::pruneChunks() {
  for (auto it = chunks.begin(); it != chunks.end();) {
    if (it->second.clip.expired()) {
      // Voices hold their clip, so nothing can be sounding an expired clip's chunk.
      Mix_FreeChunk(it->second.chunk);
      it = chunks.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------- voices

int AudioSystem::Impl::startVoice(AudioSource& source, const AudioClipPtr& clip, bool loop, float volumeScale,
                                  bool main) {
  if (!mixerOpen || !clip || clip->samples.empty()) return -1;
  Mix_Chunk* chunk = chunkFor(clip);
  if (!chunk) return -1;
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return -1;
  // A finished voice may still be listed on the channel the mixer just reused.
  std::erase_if(voices, [channel](const Voice& v) { return v.channel == channel; });
  voices.push_back({channel, Ref<AudioSource>(&source), clip, volumeScale, main});
  Mix_Volume(channel, mixerVolume(source.volume * volumeScale));
  return channel;
}

void AudioSystem::Impl::stopVoices(const AudioSource& source, bool mainOnly) {
  std::erase_if(voices, [&](const Voice& v) {
    if (v.source.get() != &source || (mainOnly && !v.main)) return false;
    Mix_HaltChannel(v.channel);
    return true;
  });
}

AudioSystem::Impl::Placement AudioSystem::Impl::place(const AudioSource& s, const Listener& listener) {
  if (!s.spatial || !listener.present) return {};
  Vec3 d = s.object().position() - listener.position;
  float distance = d.length();
  float near = std::max(0.1f, s.minDistance), far = std::max(near + 0.1f, s.maxDistance);
  // Inverse-distance loudness, eased to nothing at the far limit so sources never cut off.
  float gain = distance <= near ? 1.0f : near / distance;
  if (distance > near) {
    float f = std::clamp((distance - near) / (far - near), 0.0f, 1.0f);
    gain *= 1 - f * f;
  }
  float side = distance > 0.01f ? std::clamp(dot(d, listener.right) / distance, -1.0f, 1.0f) : 0.0f;
  return {gain, side};
}

void AudioSystem::Impl::update(const Listener& listener) {
  std::erase_if(voices, [&](const Voice& v) {
    AudioSource* s = v.source.get();
    if (!s) {
      Mix_HaltChannel(v.channel);
      return true;
    }
    if (!Mix_Playing(v.channel)) {
      if (v.main && s->channel_ == v.channel) s->channel_ = -1;
      return true;
    }
    Placement at = place(*s, listener);
    Mix_Volume(v.channel, mixerVolume(s->volume * v.volumeScale * at.gain));
    if (s->spatial && v.clip->channels == 1) {
      // Constant-power pan that never empties one ear: a car to the left is still heard on the right.
      float pan = at.side * 0.8f;
      float left = std::sqrt(0.5f * (1 - pan)), right = std::sqrt(0.5f * (1 + pan));
      Mix_SetPanning(v.channel, Uint8(std::lround(left * 254)), Uint8(std::lround(right * 254)));
    }
    return false;
  });
}

// ---------------------------------------------------------------- system

AudioSystem::AudioSystem(Engine& engine, bool headless) : impl_(std::make_unique<Impl>()) {
  impl_->log = &engine.log();
  if (!headless) impl_->open();
  g_active = this;
}

AudioSystem::~AudioSystem() {
  impl_->close();
  if (g_active == this) g_active = nullptr;
}

AudioSystem* AudioSystem::active() { return g_active; }

bool AudioSystem::hasDevice() const { return impl_->mixerOpen && impl_->driver != "dummy"; }

std::string AudioSystem::driverName() const { return impl_->driver; }

void AudioSystem::endFrame() {
  if (!impl_->mixerOpen) return;
  Impl::Listener listener;
  if (Camera* c = Camera::main()) {
    listener.present = true;
    listener.position = c->object().position();
    listener.right = c->object().right();
  }
  impl_->update(listener);
  impl_->pruneChunks();
}

}  // namespace eng
