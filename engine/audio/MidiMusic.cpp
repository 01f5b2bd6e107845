#include "engine/audio/MidiMusic.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>


namespace eng {

namespace {

constexpr int kBlockFrames = 512;

AudioClipPtr silence(std::string name, double seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = 2;
  clip->samples.assign(size_t(std::max(0.0, seconds) * AudioClip::kSampleRate) * 2, 0);
  return clip;
}

struct SynthDeleter {
  void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
  void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
  void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

void quietSynthesizerLog() {
  // The synthesizer prints its own warnings to the terminal; ours say what matters.
  static bool done = false;
  if (done) return;
  done = true;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

AudioClipPtr renderMidi(std::string name, const std::vector<uint8_t>& midiFile, double lengthSeconds,
                        const MidiRenderSettings& settings, std::string& error) {
  error.clear();
  const double total = lengthSeconds + (settings.loop ? 0 : settings.tailSeconds);
  if (!std::ifstream(settings.soundFontPath)) {
    error = ("Music: soundfont " + settings.soundFontPath + " is missing (install timgm6mb-soundfont); " + name +
              " plays as silence");
    return silence(std::move(name), total);
  }
  quietSynthesizerLog();
  std::unique_ptr<fluid_settings_t, SynthDeleter> fs(new_fluid_settings());
  fluid_settings_setnum(fs.get(), "synth.sample-rate", AudioClip::kSampleRate);
  fluid_settings_setnum(fs.get(), "synth.gain", 0.5);
  fluid_settings_setint(fs.get(), "synth.reverb.active", 1);
  fluid_settings_setint(fs.get(), "synth.chorus.active", 0);
  fluid_settings_setint(fs.get(), "synth.lock-memory", 0);
  // The player follows the samples we render, not the wall clock: rendering runs flat out.
  fluid_settings_setstr(fs.get(), "player.timing-source", "sample");
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(fs.get()));
  if (!synth || fluid_synth_sfload(synth.get(), settings.soundFontPath.c_str(), 1) == FLUID_FAILED) {
    error = ("Music: soundfont " + settings.soundFontPath + " cannot be read; " + name + " plays as silence");
    return silence(std::move(name), total);
  }
  std::unique_ptr<fluid_player_t, SynthDeleter> player(new_fluid_player(synth.get()));
  // The player takes anything and fails quietly while playing: check the header ourselves.
  const bool looksLikeMidi = midiFile.size() >= 14 && std::equal(midiFile.begin(), midiFile.begin() + 4, "MThd");
  if (!looksLikeMidi || !player || fluid_player_add_mem(player.get(), midiFile.data(), midiFile.size()) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK) {
    error = ("Music: " + name + " is not a MIDI file the synthesizer can play; it plays as silence");
    return silence(std::move(name), total);
  }

  const size_t frames = size_t(total * AudioClip::kSampleRate);
  const size_t renderFrames = frames + (settings.loop ? size_t(settings.tailSeconds * AudioClip::kSampleRate) : 0);
  std::vector<float> left(renderFrames), right(renderFrames);
  for (size_t at = 0; at < renderFrames; at += kBlockFrames) {
    int n = int(std::min<size_t>(kBlockFrames, renderFrames - at));
    fluid_synth_write_float(synth.get(), n, left.data() + at, 0, 1, right.data() + at, 0, 1);
  }
  fluid_player_stop(player.get());
  if (settings.loop) {
    // What rings past the seam belongs at the start of the next time round.
    for (size_t i = frames; i < renderFrames; ++i) {
      left[i - frames] += left[i];
      right[i - frames] += right[i];
    }
  } else {
    // A short fade at the very end, so the tail never stops with a click.
    const size_t fade = std::min<size_t>(frames, AudioClip::kSampleRate / 10);
    for (size_t i = 0; i < fade; ++i) {
      float k = float(i) / float(fade);
      left[frames - 1 - i] *= k;
      right[frames - 1 - i] *= k;
    }
  }
  float loudest = 0;
  for (size_t i = 0; i < frames; ++i) loudest = std::max({loudest, std::abs(left[i]), std::abs(right[i])});
  const float gain = loudest > 1e-6f ? settings.peak / loudest : 0.0f;

  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = 2;
  clip->samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    clip->samples[2 * i] = int16_t(std::lround(std::clamp(left[i] * gain, -1.0f, 1.0f) * 32767));
    clip->samples[2 * i + 1] = int16_t(std::lround(std::clamp(right[i] * gain, -1.0f, 1.0f) * 32767));
  }
  return clip;
}

}  // namespace eng
