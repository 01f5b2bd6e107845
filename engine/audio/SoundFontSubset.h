#pragma once
// A soundfont cut down to the instruments one song plays. A General MIDI font holds every
// instrument and drum kit; the synthesizer keeps all of their samples and zones in memory
// (11 MB for the 6 MB font we use) while a score plays four of them. The cut-down font holds
// those instruments' presets, zones and samples byte for byte, so they sound exactly the same.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct MidiInstrument {
  /// 128 for a drum kit (MIDI channel 10), else the bank chosen with controller 0.
  int bank = 0;
  int program = 0;
  auto operator<=>(const MidiInstrument&) const = default;
};

/// Every instrument a Standard MIDI File sounds a note with, sorted, without repeats. For a
/// file of several tracks, every program a channel is ever given (and its default) counts for
/// each of its notes, as the tracks' order in time is not worked out. Empty for what is no
/// MIDI file.
std::vector<MidiInstrument> instrumentsSounded(const std::vector<uint8_t>& midiFile);

/// The SoundFont 2 file `sf2` holding only the presets of `instruments`, with the instruments
/// and samples they use, unchanged. Empty when `sf2` cannot be read as a SoundFont 2 file or
/// holds 24-bit samples (the caller then loads the whole font).
std::string soundFontSubset(std::string_view sf2, const std::vector<MidiInstrument>& instruments);

}  // namespace eng
