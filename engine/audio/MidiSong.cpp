/*
 * Turns a song's notes into the bytes of a one-track MIDI file, and note or drum names into key
 * numbers. The writer gathers set-up and notes as events at absolute ticks, sorts them, then
 * stores each with its distance from the one before. The track is built in its own buffer because
 * its byte count has to be written ahead of it. Notes may therefore come in any order.
 */
#include "engine/audio/MidiSong.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace eng {

namespace {

constexpr int kTicksPerBeat = 480;

// Seven bits a byte, highest group first, with the top bit set on all but the last. The groups are
// split off lowest first, so they are stacked and written backwards: 480 becomes 0x83 0x60.
void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = uint8_t(v & 0x7F);
  while (v >>= 7) bytes[n++] = uint8_t((v & 0x7F) | 0x80);
  while (n) out.push_back(bytes[--n]);
}

void putBig(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Event {
  uint32_t tick;
  int order;  // note-offs before note-ons at the same tick, so a repeated note restarts
  std::vector<uint8_t> bytes;
};

}  // namespace

std::vector<uint8_t> writeMidiFile(const MidiSong& song) {
  std::vector<Event> events;
  auto ticks = [](double beats) { return uint32_t(std::max(0.0, std::round(beats * kTicksPerBeat))); };
  const uint32_t microsPerBeat = uint32_t(std::round(60e6 / std::max(1.0, song.tempoBpm)));
  // Order -2 puts the tempo ahead of the channel set-up (-1) and of notes that start at tick 0.
  events.push_back({0, -2, {0xFF, 0x51, 0x03, uint8_t(microsPerBeat >> 16), uint8_t(microsPerBeat >> 8), uint8_t(microsPerBeat)}});
  for (const MidiChannelSetup& c : song.channels) {
    uint8_t ch = c.channel & 0x0F;
    events.push_back({0, -1, {uint8_t(0xC0 | ch), uint8_t(c.program & 0x7F)}});
    events.push_back({0, -1, {uint8_t(0xB0 | ch), 7, uint8_t(c.volume & 0x7F)}});
    events.push_back({0, -1, {uint8_t(0xB0 | ch), 10, uint8_t(c.pan & 0x7F)}});
    events.push_back({0, -1, {uint8_t(0xB0 | ch), 91, uint8_t(c.reverb & 0x7F)}});
  }
  for (const MidiNote& n : song.notes) {
    uint8_t ch = n.channel & 0x0F;
    // A note lasts at least one tick. Were both ends on one tick, its note-off would sort before
    // its own note-on and the note would hang: beat 1 with length 0.001 gives 480 for both, so the
    // end moves to 481.
    uint32_t on = ticks(n.beat), off = std::max(on + 1, ticks(n.beat + n.beats));
    // Velocity stays above 0 because MIDI reads a note-on with velocity 0 as a note-off.
    events.push_back({on, 1, {uint8_t(0x90 | ch), uint8_t(n.key & 0x7F), uint8_t(std::clamp<int>(n.velocity, 1, 127))}});
    events.push_back({off, 0, {uint8_t(0x80 | ch), uint8_t(n.key & 0x7F), 0}});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });

  std::vector<uint8_t> track;
  uint32_t last = 0;
  for (const Event& e : events) {
    putVarLen(track, e.tick - last);
    last = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  // The track ends on its last event; lengthBeats is not stored in the file.
  putVarLen(track, 0);
  track.insert(track.end(), {0xFF, 0x2F, 0x00});

  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  putBig(out, 6, 4);
  putBig(out, 0, 2);  // format 0: one track
  putBig(out, 1, 2);
  putBig(out, kTicksPerBeat, 2);
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  putBig(out, uint32_t(track.size()), 4);
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

int midiKeyByName(const std::string& name) {
  static const struct {
    const char* name;
    int key;
  } drums[] = {{"kick", 36}, {"rim", 37}, {"snare", 38}, {"clap", 39}, {"hat", 42}, {"pedalhat", 44}, {"openhat", 46},
               {"tom", 45}, {"crash", 49}, {"ride", 51}, {"tambourine", 54}, {"shaker", 70}, {"woodblock", 76}};
  for (const auto& d : drums)
    if (name == d.name) return d.key;
  if (name.size() < 2) return -1;
  static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int key = steps[letter - 'A'];
  size_t i = 1;
  // Sharps and flats of any number, and octaves of any number of digits, would overflow an int:
  // past these bounds no note is a MIDI key, so the name is refused before they are reached.
  constexpr int kMostAccidentals = 12, kMostOctave = 10;
  for (int accidentals = 0; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++accidentals) {
    if (accidentals == kMostAccidentals) return -1;
    key += name[i++] == '#' ? 1 : -1;
  }
  if (i >= name.size()) return -1;
  int octave = 0;
  bool negative = name[i] == '-';
  if (negative) ++i;
  if (i >= name.size()) return -1;
  for (; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    octave = octave * 10 + (name[i] - '0');
    if (octave > kMostOctave) return -1;
  }
  // The extra 12 makes octave -1 start at key 0: "F#3" is 36 + 12 + 6 = 54, and "G9" reaches the
  // top key, 127.
  int midi = (negative ? -octave : octave) * 12 + 12 + key;
  return midi >= 0 && midi <= 127 ? midi : -1;
}

}  // namespace eng
