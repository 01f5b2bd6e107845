#pragma once
// The game's music as data: compositions of our own in assets/music/*.json, read
// into songs the synthesizer plays.
//
// A score file:
//   tempo        beats a minute (default 110)
//   beatsPerBar  (default 4)
//   bars         length of the piece in bars; with `lengthBeats` absent, bars x beatsPerBar
//   lengthBeats  length in beats, overriding bars (a jingle's ring-out is added on top)
//   loop         true for a piece that repeats seamlessly (default false)
//   parts        array of {name, channel 0..15 (9 drums), program 0..127 (General MIDI,
//                0-based), volume, pan, reverb 0..127, notes}
// `notes` is one line of tokens, each after the last: "E5:1" (note E5 for one beat),
// "C4+E4+G4:2" (a chord), "kick+hat:0.5" (drums by name), "r:0.5" (a rest), an optional
// "!velocity" 1..127 after the length (default 90); "|" marks bars for the reader and is
// skipped. A token that cannot be read is warned about and counts as a rest.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/MidiSong.h"

/// Reads a score from JSON text; nullopt with `error` when it is not a JSON object.
std::optional<eng::MidiSong> parseScore(std::string_view json, std::string name, std::vector<std::string>& warnings,
                                        std::string& error);

/// Whether the score asks to loop.
bool scoreLoops(std::string_view json);

/// Path of a score in the game's data folder ("menu-theme" -> .../music/menu-theme.json).
std::string scorePath(std::string_view name);
