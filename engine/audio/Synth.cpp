#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "engine/audio/Audio.h"

namespace eng::synth {

namespace {

constexpr float kPi = 3.14159265358979f;
/// Attack and release of every note, seconds. Shorter clicks at note edges; longer smears fast runs.
constexpr float kAttackSeconds = 0.008f;
constexpr float kReleaseSeconds = 0.03f;
/// Level a note settles to after its attack, relative to its peak.
constexpr float kSustainLevel = 0.7f;
/// Seconds for a note's level to fall most of the way from peak to sustain.
constexpr float kDecaySeconds = 0.12f;

int16_t toSample(float v) { return int16_t(std::clamp(v, -1.0f, 1.0f) * 32767.0f); }

float waveAt(Wave wave, float phase) {  // phase in cycles, 0..1
  switch (wave) {
    case Wave::Sine:
      return std::sin(2 * kPi * phase);
    case Wave::Square:
      return phase < 0.5f ? 0.6f : -0.6f;  // squares sound louder than sines at the same peak
    case Wave::Triangle:
      return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
  }
  return 0;
}

/// Appends one note (or silence when `hz` <= 0) of `seconds` to `out`.
void appendNote(std::vector<int16_t>& out, float hz, float seconds, float volume, Wave wave) {
  const int count = std::max(0, int(std::lround(seconds * AudioClip::kSampleRate)));
  const float release = std::min(kReleaseSeconds, seconds / 2);
  float phase = 0;
  for (int i = 0; i < count; ++i) {
    if (hz <= 0) {
      out.push_back(0);
      continue;
    }
    const float t = float(i) / AudioClip::kSampleRate;
    const float left = seconds - t;
    float env = kSustainLevel + (1 - kSustainLevel) * std::exp(-t / kDecaySeconds * 3);
    if (t < kAttackSeconds) env *= t / kAttackSeconds;
    if (left < release) env *= left / release;
    out.push_back(toSample(volume * env * waveAt(wave, phase)));
    phase += hz / AudioClip::kSampleRate;
    phase -= std::floor(phase);
  }
}

std::shared_ptr<AudioClip> makeClip(std::string name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  return clip;
}

}  // namespace

float noteHz(int note) { return 440.0f * std::pow(2.0f, float(note - 69) / 12.0f); }

AudioClipPtr melody(std::string name, const std::vector<int>& notes, float beatSeconds, float volume, Wave wave) {
  auto clip = makeClip(std::move(name));
  clip->samples.reserve(size_t(notes.size() * beatSeconds * AudioClip::kSampleRate) + 1);
  for (int n : notes) appendNote(clip->samples, n < 0 ? 0 : noteHz(n), beatSeconds, volume, wave);
  return clip;
}

AudioClipPtr click(std::string name, float seconds, float pitchHz) {
  auto clip = makeClip(std::move(name));
  const int count = std::max(1, int(std::lround(seconds * AudioClip::kSampleRate)));
  uint32_t noise = 0x9E3779B9u;  // fixed seed: the same click every run
  for (int i = 0; i < count; ++i) {
    const float t = float(i) / AudioClip::kSampleRate;
    noise = noise * 1664525u + 1013904223u;
    const float white = float(int32_t(noise)) / 2147483648.0f;
    const float blip = std::sin(2 * kPi * pitchHz * t) * std::exp(-t / (seconds * 0.3f));
    const float hiss = white * std::exp(-t / (seconds * 0.1f));
    float env = 1;
    if (i > count - 32) env = float(count - i) / 32;  // no step at the very end
    clip->samples.push_back(toSample(0.5f * env * (0.8f * blip + 0.3f * hiss)));
  }
  return clip;
}

AudioClipPtr jingle(std::string name, bool up) {
  auto clip = makeClip(std::move(name));
  struct Step {
    int note;
    float seconds;
  };
  // Up: a bright major arpeggio ending on the octave. Down: a slow chromatic fall, the last note held.
  static const Step kUp[] = {{72, 0.11f}, {76, 0.11f}, {79, 0.11f}, {84, 0.5f}, {-1, 0.1f}};
  static const Step kDown[] = {{67, 0.22f}, {66, 0.22f}, {65, 0.22f}, {64, 0.6f}, {-1, 0.1f}};
  for (const Step& s : up ? std::span<const Step>(kUp) : std::span<const Step>(kDown))
    appendNote(clip->samples, s.note < 0 ? 0 : noteHz(s.note), s.seconds, 0.35f, up ? Wave::Triangle : Wave::Square);
  return clip;
}

AudioClipPtr mix(std::string name, const std::vector<AudioClipPtr>& parts) {
  auto clip = makeClip(std::move(name));
  size_t length = 0;
  for (const auto& p : parts)
    if (p) length = std::max(length, p->samples.size());
  std::vector<int32_t> sum(length, 0);
  for (const auto& p : parts)
    if (p)
      for (size_t i = 0; i < p->samples.size(); ++i) sum[i] += p->samples[i];
  clip->samples.resize(length);
  for (size_t i = 0; i < length; ++i) clip->samples[i] = int16_t(std::clamp<int32_t>(sum[i], -32768, 32767));
  return clip;
}

}  // namespace eng::synth
