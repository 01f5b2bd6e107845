#pragma once
// Sound clips and sources. The AudioSystem mixes them to the default device, or
// silently (dummy driver) when there is none or the run is headless; sources
// behave the same either way, and each start is traced as "sound".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/System.h"

namespace eng {

class Engine;

/// Mono 16-bit PCM at 44100 Hz.
struct AudioClip {
  std::string name;
  std::vector<int16_t> samples;
  static constexpr int kSampleRate = 44100;
  float lengthSeconds() const { return float(samples.size()) / kSampleRate; }
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioSource : public Component {
 public:
  AudioClipPtr clip;
  bool loop = false;
  /// 0..1
  float volume = 1;
  bool playOnAwake = false;

  /// Starts `clip` from its beginning (restarts it when already playing).
  void play();
  /// Plays `c` once over whatever this source plays, at `volumeScale`.
  void playOneShot(AudioClipPtr c, float volumeScale = 1);
  void stop();
  bool isPlaying() const;
  /// Seconds into the clip.
  float time() const;

  void awake() override;
  void onDisable() override;
  void onDestroy() override;

  // Bookkeeping of the audio system.
  int channel_ = -1;
  double startedAt_ = -1;
};

class AudioSystem : public System {
 public:
  /// `headless`: never touch a sound device.
  AudioSystem(Engine& engine, bool headless);
  ~AudioSystem() override;
  static AudioSystem* active();
  /// Whether real sound output is open (false: silent mixing).
  bool hasDevice() const;
  void endFrame() override;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

/// Clips made by the program: simple instruments and melodies, no files.
namespace synth {
/// A note sequence, notes as MIDI numbers (-1 a rest), each `beatSeconds` long.
AudioClipPtr melody(std::string name, const std::vector<int>& notes, float beatSeconds, float volume = 0.3f);
/// A short percussive click.
AudioClipPtr click(std::string name, float seconds = 0.05f, float pitchHz = 1800);
/// A rising (up) or falling jingle.
AudioClipPtr jingle(std::string name, bool up);
}  // namespace synth

}  // namespace eng
