/*
 * Turns a score's JSON text into a song for the synthesizer. parseScore walks the parts, giving
 * each a channel setup and passing its token line to readNotes, which appends the notes and
 * returns the beats they span. Faulty content becomes a warning and reading goes on; only text
 * that is not a JSON object ends in an error.
 */
#include "game/core/MusicScores.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/ContentNumber.h"
#include "engine/core/Json.h"

namespace {

// Reads one part's tokens onto `song`; returns the beats they span.
double readNotes(const std::string& text, uint8_t channel, const std::string& where, eng::MidiSong& song,
                 std::vector<std::string>& warnings) {
  std::istringstream in(text);
  std::string token;
  double beat = 0;
  int index = 0;
  while (in >> token) {
    // Bar marks are counted too, so a warning's token number matches a plain count of the words in
    // the line.
    ++index;
    if (token == "|") continue;
    auto bad = [&](const std::string& why) {
      warnings.push_back(where + ", token " + std::to_string(index) + " '" + token + "': " + why);
    };
    size_t colon = token.find(':');
    if (colon == std::string::npos) {
      bad("no ':length'; skipped");
      continue;
    }
    std::string pitches = token.substr(0, colon), rest = token.substr(colon + 1);
    int velocity = 90;
    if (size_t bang = rest.find('!'); bang != std::string::npos) {
      // Read as a double, so a velocity of any number of digits is held to its range, not cast.
      char* end = nullptr;
      const double v = std::strtod(rest.c_str() + bang + 1, &end);
      if (end == rest.c_str() + bang + 1 || *end)
        bad("the velocity is not a number; 90 used");
      else
        velocity = int(eng::heldToRange(v, 1, 127, where + ", token " + std::to_string(index) + " velocity", warnings));
      // Cutting the velocity off lets the length parse below insist on using up the whole text:
      // "1!100" leaves "1".
      rest.resize(bang);
    }
    char* end = nullptr;
    double beats = std::strtod(rest.c_str(), &end);
    // The negated comparison also refuses NaN and an empty length, which strtod reads as 0.
    if (!end || *end || !(beats > 0) || beats > 64) {
      bad("the length is not a number of beats; skipped");
      continue;
    }
    if (pitches != "r") {
      std::istringstream chord(pitches);
      std::string p;
      while (std::getline(chord, p, '+')) {
        int key = eng::midiKeyByName(p);
        if (key < 0) {
          bad("'" + p + "' is not a note; it rests");
          continue;
        }
        // A note sounds for 95% of its written length: in "C4+E4:2 G4:1" the chord starts at beat
        // 0 and lasts 1.9 beats, and G4 starts at beat 2.
        song.notes.push_back({beat, beats * 0.95, channel, uint8_t(key), uint8_t(velocity)});
      }
    }
    // Time moves once per token, not per chord note, and also for rests and unknown note names, so
    // later notes keep their place.
    beat += beats;
  }
  return beat;
}

}  // namespace

std::optional<eng::MidiSong> parseScore(std::string_view json, std::string name, std::vector<std::string>& warnings,
                                        std::string& error) {
  eng::JsonParseResult parsed = eng::Json::parse(json);
  if (!parsed.ok() || !parsed.value.isObject()) {
    error = name + ": " + (parsed.ok() ? std::string("not a JSON object") : parsed.error);
    return std::nullopt;
  }
  const eng::Json& doc = parsed.value;
  eng::MidiSong song;
  // `name` is moved from here, so later messages use `where`, which refers to the song's own copy.
  song.name = std::move(name);
  const std::string& where = song.name;
  song.tempoBpm = eng::contentNumber(doc, "tempo", 110, 30, 300, where, warnings);
  const double beatsPerBar = eng::contentNumber(doc, "beatsPerBar", 4, 1, 16, where, warnings);
  double longest = 0;
  const eng::Json parts = doc.member("parts");
  for (size_t i = 0; i < parts.size(); ++i) {
    const eng::Json part = parts.item(i);
    const std::string partPlace = song.name + " part " + part.member("name").asString(std::to_string(i));
    auto byte = [&](const char* key, double fallback, double hi = 127) {
      return uint8_t(eng::contentNumber(part, key, fallback, 0, hi, partPlace, warnings));
    };
    eng::MidiChannelSetup c;
    c.channel = byte("channel", 0, 15);
    c.program = byte("program", 0);
    c.volume = byte("volume", 100);
    c.pan = byte("pan", 64);
    c.reverb = byte("reverb", 40);
    song.channels.push_back(c);
    if (!part.member("notes").isString()) warnings.push_back(partPlace + ": 'notes' is missing");
    // Every part starts at beat 0, so spans of 16 and 12 beats make a piece of 16, not 28.
    longest = std::max(longest, readNotes(part.member("notes").asString(), c.channel, partPlace, song, warnings));
  }
  if (doc.contains("lengthBeats"))
    song.lengthBeats = eng::contentNumber(doc, "lengthBeats", longest, 0.25, 512, where, warnings);
  else if (doc.contains("bars"))
    song.lengthBeats = eng::contentNumber(doc, "bars", 1, 1, 64, where, warnings) * beatsPerBar;
  else
    song.lengthBeats = longest;
  // A score with no playable notes and no stated length would last 0 beats; it gets one.
  if (!(song.lengthBeats > 0)) song.lengthBeats = std::max(1.0, longest);
  // At 120 beats a minute a beat takes 0.5 s, so 360 beats are allowed.
  const double mostBeats = kMaxScoreSeconds / song.secondsPerBeat();
  if (song.lengthBeats > mostBeats) {
    warnings.push_back(where + ": " + std::to_string(int(song.lengthSeconds())) + " s is longer than a piece may be; cut to " +
                       std::to_string(int(kMaxScoreSeconds)) + " s");
    // Cut only after the warning above, which quotes the uncut length.
    song.lengthBeats = mostBeats;
  }
  return song;
}

bool scoreLoops(std::string_view json) {
  eng::JsonParseResult parsed = eng::Json::parse(json);
  return parsed.ok() && parsed.value.member("loop").asBool(false);
}

std::string scorePath(std::string_view name) { return eng::assetPath("music/" + std::string(name) + ".json"); }
