#include "game/core/SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace sfx {

namespace {

constexpr float kRate = float(eng::AudioClip::kSampleRate);
constexpr float kTau = 6.2831853f;

// Deterministic white noise in -1..1.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state) / 2147483648.0f - 1.0f;
  }
};

// One-pole filters: `hz` is the corner frequency.
struct LowPass {
  float k, y = 0;
  explicit LowPass(float hz) : k(1 - std::exp(-kTau * hz / kRate)) {}
  float operator()(float x) { return y += k * (x - y); }
};
struct HighPass {
  LowPass low;
  explicit HighPass(float hz) : low(hz) {}
  float operator()(float x) { return x - low(x); }
};
// A resonant band around `hz` (two-pole), for knocks and rattles.
struct BandPass {
  float a1, a2, gain, y1 = 0, y2 = 0;
  BandPass(float hz, float q) {
    float r = std::exp(-kPi() * hz / q / kRate);
    a1 = 2 * r * std::cos(kTau * hz / kRate);
    a2 = -r * r;
    gain = 1 - r;
  }
  static constexpr float kPi() { return 3.14159265f; }
  float operator()(float x) {
    float y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// Attack in seconds, then an exponential fall by `decay` seconds per e-fold.
float envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

eng::AudioClipPtr clip(std::string name, std::vector<float> samples, float peak) {
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  const float gain = loudest > 1e-6f ? peak / loudest : 0;
  // The last few milliseconds fade, so nothing ends on a click.
  const size_t fade = std::min<size_t>(samples.size(), size_t(kRate * 0.004f));
  for (size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= float(i) / float(fade);
  auto c = std::make_shared<eng::AudioClip>();
  c->name = std::move(name);
  c->samples.reserve(samples.size());
  for (float s : samples) c->samples.push_back(int16_t(std::lround(std::clamp(s * gain, -1.0f, 1.0f) * 32767)));
  return c;
}

std::vector<float> buffer(float seconds) { return std::vector<float>(size_t(seconds * kRate)); }

const char* groundName(Ground g) {
  switch (g) {
    case Ground::Grass: return "Grass";
    case Ground::Tiles: return "Tiles";
    case Ground::Wood: return "Wood";
    case Ground::Hard: return "Hard";
  }
  return "Hard";
}

}  // namespace

eng::AudioClipPtr buttonClick() {
  std::vector<float> s = buffer(0.07f);
  Noise noise(7);
  LowPass soft(3500);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // A bubble-like pop: a sine gliding down, over a breath of filtered noise at the start.
    float hz = 620 + 520 * std::exp(-t / 0.012f);
    phase += kTau * hz / kRate;
    s[i] = std::sin(phase) * envelope(t, 0.0015f, 0.018f) + 0.25f * soft(noise.next()) * envelope(t, 0.0005f, 0.004f);
  }
  return clip("BTNClickSFX", std::move(s), 0.42f);
}

eng::AudioClipPtr typingTick() {
  std::vector<float> s = buffer(0.025f);
  Noise noise(11);
  BandPass band(3800, 3);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    s[i] = band(noise.next()) * envelope(t, 0.0004f, 0.0035f) + 0.3f * std::sin(kTau * 2300 * t) * envelope(t, 0.0004f, 0.002f);
  }
  return clip("TypingSFX", std::move(s), 0.22f);
}

std::vector<eng::AudioClipPtr> footsteps(Ground ground) {
  std::vector<eng::AudioClipPtr> takes;
  for (int take = 0; take < 4; ++take) {
    const float vary = 1 + 0.07f * float(take - 1.5f);  // each take a little higher or lower
    std::vector<float> s = buffer(ground == Ground::Grass ? 0.16f : 0.12f);
    Noise noise(uint32_t(100 + take + 10 * int(ground)));
    LowPass grassLow(1400 * vary), thumpLow(300);
    HighPass tileHigh(2600 * vary);
    BandPass knock(ground == Ground::Wood ? 420 * vary : 180 * vary, ground == Ground::Wood ? 6.0f : 3.0f);
    BandPass grit(1900 * vary, 1.5f);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      float t = float(i) / kRate;
      float n = noise.next();
      float heel = 0;
      phase += kTau * (95 * vary) / kRate;
      switch (ground) {
        case Ground::Grass:
          // A soft brush of leaves, then the roll onto the toes a moment later.
          heel = grassLow(n) * (envelope(t, 0.008f, 0.03f) + 0.6f * envelope(std::max(0.0f, t - 0.05f), 0.01f, 0.03f));
          break;
        case Ground::Tiles:
          heel = 0.7f * tileHigh(n) * envelope(t, 0.0008f, 0.008f) + std::sin(phase) * envelope(t, 0.002f, 0.02f);
          break;
        case Ground::Wood:
          heel = 2.5f * knock(n) * envelope(t, 0.001f, 0.03f) + 0.8f * std::sin(phase) * envelope(t, 0.002f, 0.035f);
          break;
        case Ground::Hard:
          heel = 1.6f * grit(n) * envelope(t, 0.001f, 0.014f) + 0.7f * thumpLow(n) * envelope(t, 0.002f, 0.02f) +
                 0.6f * std::sin(phase) * envelope(t, 0.002f, 0.018f);
          break;
      }
      s[i] = heel;
    }
    takes.push_back(clip(std::string("Step.") + groundName(ground) + "." + std::to_string(take), std::move(s),
                         ground == Ground::Grass ? 0.2f : 0.24f));
  }
  return takes;
}

std::vector<eng::AudioClipPtr> carEngineLoops() {
  // Firing rates in whole hertz over exactly one second: every partial ends its loop at the
  // phase it began, so the loops repeat seamlessly.
  const int firing[] = {28, 42, 60, 84};
  std::vector<eng::AudioClipPtr> loops;
  for (size_t level = 0; level < std::size(firing); ++level) {
    std::vector<float> s = buffer(1.0f);
    const float f = float(firing[level]);
    Noise noise(uint32_t(300 + level));
    LowPass body(900 + 500 * float(level)), rumble(120);
    for (size_t i = 0; i < s.size(); ++i) {
      float t = float(i) / kRate;
      float v = 0;
      // A pulse train's first partials, falling off: the buzz of a small petrol engine.
      for (int h = 1; h <= 9; ++h) v += std::sin(kTau * f * float(h) * t + 0.7f * float(h)) / std::pow(float(h), 1.2f);
      // Each cylinder's stroke a little uneven, at half the firing rate.
      v *= 0.85f + 0.15f * std::sin(kTau * f * 0.5f * t);
      v += 0.35f * rumble(noise.next()) * 4;
      s[i] = body(v);
    }
    loops.push_back(clip("CarEngine." + std::to_string(level), std::move(s), 0.2f));
  }
  return loops;
}

eng::AudioClipPtr carDoor() {
  std::vector<float> s = buffer(0.55f);
  Noise noise(21);
  BandPass latch(2400, 4), panel(140, 2.5f), hinge(700, 12);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    float n = noise.next();
    // The handle's click, the hinge's short creak, then the door shutting with a thud.
    float v = 1.2f * latch(n) * envelope(t, 0.0005f, 0.006f);
    if (t > 0.05f && t < 0.3f) v += 0.5f * hinge(n) * std::sin(3.14159f * (t - 0.05f) / 0.25f);
    if (t > 0.32f) {
      float u = t - 0.32f;
      v += 3.0f * panel(n) * envelope(u, 0.002f, 0.05f) + 0.8f * latch(n) * envelope(u, 0.0005f, 0.01f);
    }
    s[i] = v;
  }
  return clip("CarDoorSFX", std::move(s), 0.4f);
}

eng::AudioClipPtr whistle() {
  std::vector<float> s = buffer(0.7f);
  Noise noise(33);
  LowPass breath(2000);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = float(i) / kRate;
    // Two blasts; the pea inside rattles the pitch and the level at about 28 Hz.
    float blast = t < 0.22f ? std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.22f - t) / 0.03f)
                : t > 0.3f  ? std::min(1.0f, (t - 0.3f) / 0.02f) * std::min(1.0f, (0.7f - t) / 0.08f)
                            : 0.0f;
    float trill = std::sin(kTau * 28 * t);
    phase += kTau * (2650 + 90 * trill) / kRate;
    s[i] = blast * ((0.8f + 0.2f * trill) * std::sin(phase) + 0.08f * breath(noise.next()));
  }
  return clip("WhistleSFX", std::move(s), 0.32f);
}

}  // namespace sfx
