#pragma once
// Sound clips and sources. The AudioSystem mixes them to the default device, or
// silently (dummy driver) when there is none or the run is headless; sources
// behave the same either way, and each start is traced as "sound".
//
// A source keeps its own timing from the engine's real time, so isPlaying()
// and time() give the same answers with a device, with the dummy driver, and
// with no AudioSystem at all (unit tests).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace eng {

class Engine;

/// Samples of a streamed clip, made as they play: interleaved like AudioClip::samples, from the
/// clip's start. A reader belongs to one voice and is read from the audio device's thread.
class ClipReader {
 public:
  virtual ~ClipReader() = default;
  /// Writes the next `frames` frames to `out`; past the end it starts over when `loop`, else
  /// writes silence.
  virtual void read(int16_t* out, size_t frames, bool loop) = 0;
};

/// 16-bit PCM at 44100 Hz, mono or stereo (samples interleaved left, right), held whole in
/// `samples`, or streamed: long music is made while it plays instead of kept in memory.
struct AudioClip {
  std::string name;
  std::vector<int16_t> samples;
  /// 1 (effects: they can be placed in the world) or 2 (music).
  int channels = 1;
  static constexpr int kSampleRate = 44100;
  /// A streamed clip (`samples` empty): a new reader at the clip's start, for each voice.
  std::function<std::unique_ptr<ClipReader>()> openStream;
  /// A streamed clip's length, frames.
  size_t streamFrames = 0;
  /// Seconds.
  float lengthSeconds() const {
    if (openStream) return float(streamFrames) / float(kSampleRate);
    return float(samples.size()) / float(kSampleRate * std::max(1, channels));
  }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

/// Which of the player's volume levels a source answers to, on top of the master level.
enum class AudioBus { Effects, Music };

/// The player's volume levels, each 0..1: what reaches the mixer is a source's own volume times
/// the master level times its bus's level.
struct MixLevels {
  float master = 1;
  float music = 1;
  float effects = 1;
  /// master times the level of `bus`.
  float gainOf(AudioBus bus) const { return master * (bus == AudioBus::Music ? music : effects); }
};

/// Plays clips: one main clip (play/stop) plus any number of one-shots over it.
class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  /// Music or effects: picks the volume level of the player's settings that scales this source.
  AudioBus bus = AudioBus::Effects;
  /// Read when play() starts the clip; changing it mid-play takes effect at the next play().
  bool loop = false;
  /// 0..1, applied live to everything this source is sounding.
  float volume = 1;
  /// Starts `clip` each time the source is enabled (scene load included).
  bool playOnAwake = false;
  /// Placed in the world at its object's position: quieter with distance from the listener
  /// (the camera that shows) and panned to its side. Mono clips only; stereo ones play as they are.
  bool spatial = false;
  /// Spatial sources: full volume up to `minDistance` metres, fading out to silence at `maxDistance`.
  float minDistance = 3, maxDistance = 45;

  /// Starts `clip` from its beginning (restarts it when already playing). Traced as "sound".
  /// A disabled source (or one on an inactive object) does not start: it warns instead.
  void play();
  /// Plays `c` once over whatever this source plays, at `volumeScale` (0..1) of `volume`. Traced as "sound".
  void playOneShot(AudioClipPtr c, float volumeScale = 1);
  /// Stops the main clip and every one-shot.
  void stop();
  /// True while the main clip is within its length (always, when it loops) or a one-shot still sounds.
  bool isPlaying() const;
  /// Seconds into the main clip (0 when stopped; wraps when looping).
  float time() const;
  /// The clip the last play() started, while it plays (may differ from `clip` if that was reassigned).
  const AudioClipPtr& playingClip() const { return playingClip_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  // Bookkeeping of the audio system.
  /// Mixer channel of the main clip, -1 when none (silent or stopped).
  int channel_ = -1;
  /// Real seconds since start at which the main clip started, -1 when stopped.
  double startedAt_ = -1;

 private:
  double now() const;
  /// False, with a warning naming the object, when `c` is missing or the source is disabled.
  bool canStart(const AudioClip* c, const char* what);
  void traceStart(const AudioClip& c);

  AudioClipPtr playingClip_;
  bool looping_ = false;
  /// Real seconds at which the last one-shot ends.
  double oneShotsUntil_ = -1;
};

class AudioSystem : public System {
 public:
  /// `headless`: never touch a sound device. Otherwise the default device is tried and, when it
  /// cannot be opened, SDL's dummy driver (one information line); construction never fails.
  AudioSystem(Engine& engine, bool headless);
  ~AudioSystem() override;
  /// The audio system that currently exists, or nullptr.
  static AudioSystem* active();
  /// Whether real sound output is open (false: silent mixing or no mixer at all).
  bool hasDevice() const;
  /// Name of the SDL audio driver in use ("pulseaudio", "dummy", "disk"), empty when headless.
  std::string driverName() const;
  /// Drops finished voices, applies source volumes and frees chunks of clips nobody holds.
  void endFrame() override;
  /// The player's volume levels (clamped to 0..1); sounding voices follow by the end of the frame.
  void setLevels(const MixLevels& levels);
  const MixLevels& levels() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

/// Clips made by the program: simple instruments and melodies, no files.
namespace synth {

enum class Wave { Sine, Square, Triangle };

/// A note sequence, notes as MIDI numbers (-1 a rest), each `beatSeconds` long, `volume` 0..1.
/// Every note has a short attack and release, so sequences and loops join without clicks.
AudioClipPtr melody(std::string name, const std::vector<int>& notes, float beatSeconds, float volume = 0.3f,
                    Wave wave = Wave::Square);
/// A short percussive click: a pitched blip over a little noise, decaying fast.
AudioClipPtr click(std::string name, float seconds = 0.05f, float pitchHz = 1800);
/// A rising (up: success) or falling (down: failure) jingle of about a second.
AudioClipPtr jingle(std::string name, bool up);
/// Sums `parts` sample by sample (the longest sets the length), clamped to 16 bits.
AudioClipPtr mix(std::string name, const std::vector<AudioClipPtr>& parts);

/// Frequency of MIDI note `note` in Hz (69 = A4 = 440 Hz).
float noteHz(int note);

}  // namespace synth

}  // namespace eng
