#pragma once
// Music rendered from MIDI through a General MIDI soundfont, into a clip or while it
// plays: no audio driver is involved, so it renders the same with a device, the dummy
// driver or none. Without the soundfont the clip is silence of the song's length.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundFontSubset.h"

namespace eng {

struct MidiRenderSettings {
  /// Debian's timgm6mb-soundfont (6 MB, loads in a few tens of milliseconds).
  std::string soundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  /// Seconds rendered past the end so the last notes and the reverb ring out.
  double tailSeconds = 2.0;
  /// Fold the ring-out back over the beginning, so the clip loops without a seam.
  bool loop = false;
  /// Loudest sample after rendering, 0..1 (the clip is scaled to it).
  float peak = 0.7f;
  /// Load every instrument of the soundfont, not only those the song plays (the music is the
  /// same; the whole font takes several times the memory).
  bool wholeSoundFont = false;
  /// Instruments loaded besides the song's own: songs given the same set share one loaded
  /// font instead of each loading its own.
  std::vector<MidiInstrument> alsoLoad;
  /// When set and it turns true, rendering stops at once and the rest is silence (a process
  /// quitting does not wait for music nobody will hear). Streamed voices never read it.
  const std::atomic<bool>* cancel = nullptr;
};

/// Renders the Standard MIDI File `midiFile` to a stereo clip named `name`, `lengthSeconds`
/// long (plus the tail when not looping). A missing soundfont or a file the synthesizer
/// rejects gives silence of that length, with `error` saying why (one line for the log).
/// Touches no engine state, so it may run on a worker thread.
AudioClipPtr renderMidi(std::string name, const std::vector<uint8_t>& midiFile, double lengthSeconds,
                        const MidiRenderSettings& settings, std::string& error);

/// The same music as renderMidi() gives, sample for sample, as a streamed clip: each voice
/// that plays it runs its own synthesizer, so only the soundfont and a couple of seconds of
/// ring-out stay in memory instead of the whole track (a 40 s loop is 7 MB of samples). The
/// loudness is measured here by rendering the song once, so this costs what renderMidi() does;
/// failures give the same silence and `error`, as a whole clip.
AudioClipPtr streamMidi(std::string name, const std::vector<uint8_t>& midiFile, double lengthSeconds,
                        const MidiRenderSettings& settings, std::string& error);

}  // namespace eng
