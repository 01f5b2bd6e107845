#pragma once
// The game's music as data: compositions of our own in assets/music/*.json, read
// into songs the synthesizer plays.
//
// A score file (ranges in brackets; a number outside its range is warned about with its
// place and clamped):
//   tempo        beats a minute [30..300] (default 110)
//   beatsPerBar  [1..16] (default 4)
//   bars         length of the piece in bars [1..64]; with `lengthBeats` absent, bars x beatsPerBar
//   lengthBeats  length in beats [0.25..512], overriding bars (a jingle's ring-out is added on top)
//   loop         true for a piece that repeats seamlessly (default false)
//   parts        array of {name, channel [0..15] (9 drums), program [0..127] (General MIDI,
//                0-based), volume, pan, reverb [0..127], notes}
// Whatever the numbers say, a piece lasts at most kMaxScoreSeconds: it is synthesised whole
// before it plays, so a longer one is cut there (warned).
// `notes` is one line of tokens, each after the last: "E5:1" (note E5 for one beat),
// "C4+E4+G4:2" (a chord), "kick+hat:0.5" (drums by name), "r:0.5" (a rest), an optional
// "!velocity" [1..127] after the length (default 90); a length is more than 0 and at most 64
// beats; "|" marks bars for the reader and is skipped. A token that cannot be read is warned
// about and counts as a rest.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/MidiSong.h"

/// Longest piece a score may make, seconds: a loop of 64 bars at 120 beats a minute fits.
inline constexpr double kMaxScoreSeconds = 180;

/// Reads a score from JSON text; nullopt with `error` when it is not a JSON object.
std::optional<eng::MidiSong> parseScore(std::string_view json, std::string name, std::vector<std::string>& warnings,
                                        std::string& error);

/// Whether the score asks to loop.
bool scoreLoops(std::string_view json);

/// Path of a score in the game's data folder ("menu-theme" -> .../music/menu-theme.json).
std::string scorePath(std::string_view name);
