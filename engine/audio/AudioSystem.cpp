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

/// A streamed clip sounding on one channel: its reader, and the conversion to the device's
/// format when the device is not 16-bit stereo at the clips' rate.
struct StreamFeed {
  std::unique_ptr<ClipReader> reader;
  bool loop = false;
  SDL_AudioStream* convert = nullptr;
  std::vector<int16_t> block;
  ~StreamFeed() {
    if (convert) SDL_FreeAudioStream(convert);
  }
};

// The mixer's thread, before it applies the channel's volume: the carrier's silence becomes the clip.
void SDLCALL feedStream(int, void* stream, int bytes, void* data) {
  auto& feed = *static_cast<StreamFeed*>(data);
  if (!feed.convert) {
    feed.reader->read(static_cast<int16_t*>(stream), size_t(bytes) / (2 * sizeof(int16_t)), feed.loop);
    return;
  }
  const size_t frames = feed.block.size() / 2;
  while (SDL_AudioStreamAvailable(feed.convert) < bytes) {
    feed.reader->read(feed.block.data(), frames, feed.loop);
    if (SDL_AudioStreamPut(feed.convert, feed.block.data(), int(frames * 2 * sizeof(int16_t))) != 0) break;
  }
  const int got = std::max(0, SDL_AudioStreamGet(feed.convert, stream, bytes));
  if (got < bytes) std::memset(static_cast<Uint8*>(stream) + got, 0, size_t(bytes - got));
}

// When the channel stops (halted, finished, or the mixer closed): the reader goes with it.
void SDLCALL endStream(int, void* data) { delete static_cast<StreamFeed*>(data); }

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
    // The mixer stamps a pause with SDL's millisecond count, so a pause in SDL's first millisecond
    // reads as none (an ad opening at once left the music playing, 4 runs in 100 of its test).
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_AllocateChannels(kMixerChannels);
    Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels);
    const size_t carrierBytes = size_t(kDeviceBufferFrames) * size_t(deviceChannels) * (SDL_AUDIO_BITSIZE(deviceFormat) / 8);
    auto* carrier = static_cast<Uint8*>(SDL_calloc(carrierBytes, 1));
    streamCarrier = carrier ? Mix_QuickLoad_RAW(carrier, Uint32(carrierBytes)) : nullptr;
    if (streamCarrier)
      streamCarrier->allocated = 1;
    else
      SDL_free(carrier);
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
    if (streamCarrier) Mix_FreeChunk(streamCarrier);
    streamCarrier = nullptr;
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
  if (!cvt.needed) {
    // The device takes the clip as it is: the mixer reads the clip's own samples instead of a
    // copy (a music track is megabytes). The clip outlives the chunk: voices hold it while it
    // sounds, and pruneChunks() frees the chunk once nobody holds the clip.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip->samples.data())), Uint32(bytes));
    if (!chunk) return nullptr;
    chunk->allocated = 0;  // Mix_FreeChunk leaves the samples to the clip
    chunks[clip.get()] = {clip, chunk};
    return chunk;
  }
  cvt.len = bytes;
  cvt.buf = static_cast<Uint8*>(SDL_malloc(size_t(bytes) * size_t(std::max(cvt.len_mult, 1))));
  if (!cvt.buf) return nullptr;
  std::memcpy(cvt.buf, clip->samples.data(), size_t(bytes));
  if (SDL_ConvertAudio(&cvt) != 0) {
    SDL_free(cvt.buf);
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(cvt.buf, Uint32(cvt.len_cvt));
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

int AudioSystem::Impl::startStream(const AudioClip& clip, bool loop) {
  const int channel = streamCarrier ? Mix_GroupAvailable(-1) : -1;
  if (channel < 0 || clip.streamFrames == 0) return -1;
  auto feed = std::make_unique<StreamFeed>();
  feed->reader = clip.openStream();
  feed->loop = loop;
  if (!feed->reader) return -1;
  if (deviceRate != AudioClip::kSampleRate || deviceChannels != 2 || deviceFormat != AUDIO_S16SYS) {
    feed->convert = SDL_NewAudioStream(AUDIO_S16SYS, 2, AudioClip::kSampleRate, deviceFormat, Uint8(deviceChannels), deviceRate);
    if (!feed->convert) return -1;
    feed->block.resize(size_t(kDeviceBufferFrames) * 2);
  }
  // The effect is in place before the channel starts, so the mixer never hears the bare carrier.
  StreamFeed* owned = feed.release();
  if (!Mix_RegisterEffect(channel, feedStream, endStream, owned)) {
    delete owned;
    return -1;
  }
  // Once through the clip is a whole number of carriers; the reader plays silence after its end.
  const double deviceFrames = double(clip.streamFrames) * deviceRate / AudioClip::kSampleRate;
  const int loops = loop ? -1 : std::max(0, int(std::ceil(deviceFrames / kDeviceBufferFrames)) - 1);
  if (Mix_PlayChannel(channel, streamCarrier, loops) < 0) {
    Mix_UnregisterEffect(channel, feedStream);  // which ends the feed
    return -1;
  }
  return channel;
}

int AudioSystem::Impl::startVoice(AudioSource& source, const AudioClipPtr& clip, bool loop, float volumeScale,
                                  bool main) {
  if (!mixerOpen || !clip) return -1;
  int channel = -1;
  if (clip->openStream) {
    channel = startStream(*clip, loop);
  } else if (!clip->samples.empty()) {
    if (Mix_Chunk* chunk = chunkFor(clip)) channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0) return -1;
  // A finished voice may still be listed on the channel the mixer just reused.
  std::erase_if(voices, [channel](const Voice& v) { return v.channel == channel; });
  voices.push_back({channel, Ref<AudioSource>(&source), clip, volumeScale, main});
  Mix_Volume(channel, channelVolume(source, volumeScale, 1));
  if (paused) Mix_Pause(channel);
  return channel;
}

int AudioSystem::Impl::channelVolume(const AudioSource& source, float volumeScale, float gain) const {
  return mixerVolume(source.volume * volumeScale * gain * levels.gainOf(source.bus));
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
    Mix_Volume(v.channel, channelVolume(*s, v.volumeScale, at.gain));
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
  impl_->engine = &engine;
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

void AudioSystem::setLevels(const MixLevels& levels) {
  auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  // Sounding voices take the new levels at the end of this frame, with their placement.
  impl_->levels = {unit(levels.master), unit(levels.music), unit(levels.effects)};
}

const MixLevels& AudioSystem::levels() const { return impl_->levels; }

void AudioSystem::endFrame() {
  // An ad over the game holds its sound, as the ad's own screen would on a phone.
  if (const bool hold = impl_->engine->overlayUp(); hold != impl_->paused) {
    impl_->paused = hold;
    impl_->engine->trace().emit("sound", {{"paused", hold}});
    if (impl_->mixerOpen) {
      if (hold) Mix_Pause(-1);
      else Mix_Resume(-1);
    }
  }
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
