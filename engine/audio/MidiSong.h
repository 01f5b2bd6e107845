#pragma once
// A piece of music as notes on General MIDI channels, and its Standard MIDI File
// form, which the synthesizer plays.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct MidiNote {
  /// Start and length in beats (quarter notes).
  double beat = 0, beats = 1;
  uint8_t channel = 0;  ///< 0..15; 9 is General MIDI's drum kit
  uint8_t key = 60;     ///< MIDI note number (60 = middle C)
  uint8_t velocity = 90;
};

/// Per-channel set-up played before the first note.
struct MidiChannelSetup {
  uint8_t channel = 0;
  uint8_t program = 0;  ///< General MIDI instrument, 0-based (0 piano, 12 marimba, 45 pizzicato strings)
  uint8_t volume = 100;
  uint8_t pan = 64;     ///< 0 left, 64 centre, 127 right
  uint8_t reverb = 40;
};

struct MidiSong {
  std::string name;
  double tempoBpm = 110;
  /// Length in beats: a loop's seam, or the end of a jingle (notes may ring past it).
  double lengthBeats = 16;
  std::vector<MidiChannelSetup> channels;
  std::vector<MidiNote> notes;

  double secondsPerBeat() const { return 60.0 / tempoBpm; }
  double lengthSeconds() const { return lengthBeats * secondsPerBeat(); }
};

/// The song as a Standard MIDI File (format 0, 480 ticks a beat).
std::vector<uint8_t> writeMidiFile(const MidiSong& song);

/// MIDI note number of a name such as "C4" (60), "F#3", "Bb2"; drum names "kick", "snare",
/// "hat", "openhat", "clap", "rim", "shaker", "tom", "crash", "ride"; -1 for anything else.
int midiKeyByName(const std::string& name);

}  // namespace eng
