#pragma once
// Inside of the audio system: the SDL_mixer device, the chunk cache and the
// voices (channels) that sources are sounding. Only engine/audio includes it.
#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

struct AudioSystem::Impl {
  /// One clip sounding on one mixer channel for one source.
  struct Voice {
    int channel = -1;
    Ref<AudioSource> source;
    AudioClipPtr clip;  // keeps the clip (and so its chunk) alive while it sounds
    float volumeScale = 1;
    bool main = false;  // the source's play() clip, as opposed to a one-shot
  };
  struct CachedChunk {
    std::weak_ptr<const AudioClip> clip;  // a freed clip's address may be reused: check it is still ours
    Mix_Chunk* chunk = nullptr;
  };

  Log* log = nullptr;
  Engine* engine = nullptr;
  /// Every voice is paused while an overlay (an ad) is up; voices started meanwhile start paused.
  bool paused = false;
  MixLevels levels;
  /// What the mixer gets for a voice of `source`: its volume, the voice's scale, its placement's
  /// gain and the player's level for its bus, as the mixer's 0..MIX_MAX_VOLUME.
  int channelVolume(const AudioSource& source, float volumeScale, float gain) const;
  bool sdlAudio = false;  // the SDL audio subsystem is initialised by us
  bool mixerOpen = false;
  std::string driver;
  int deviceRate = 0;
  Uint16 deviceFormat = 0;
  int deviceChannels = 0;
  std::vector<Voice> voices;
  std::unordered_map<const AudioClip*, CachedChunk> chunks;
  /// A device buffer of silence: the chunk a streamed clip's channel plays, its samples
  /// written over by the clip's reader (a channel effect) before the mixer takes them.
  Mix_Chunk* streamCarrier = nullptr;

  /// Opens the default device, else the dummy driver; false when neither opened.
  bool open();
  void close();
  /// The clip converted to the device's format, built on first use.
  Mix_Chunk* chunkFor(const AudioClipPtr& clip);
  /// Starts `clip` on a free channel for `source`; the channel, or -1 when it cannot sound.
  int startVoice(AudioSource& source, const AudioClipPtr& clip, bool loop, float volumeScale, bool main);
  /// Starts a streamed clip on a free channel; the channel, or -1.
  int startStream(const AudioClip& clip, bool loop);
  /// Halts the voices of `source` (only its main one when `mainOnly`).
  void stopVoices(const AudioSource& source, bool mainOnly);
  /// Where the sound is heard from.
  struct Listener {
    bool present = false;
    Vec3 position;
    Vec3 right{1, 0, 0};
  };
  /// How loud (0..1) and to which side (-1 left .. 1 right) a source is heard.
  struct Placement {
    float gain = 1, side = 0;
  };
  static Placement place(const AudioSource& source, const Listener& listener);
  /// Drops finished voices and those of dead sources; applies live volumes and placement.
  void update(const Listener& listener);
  void pruneChunks();
};

}  // namespace eng
