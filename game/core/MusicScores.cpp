/*
 * Turns score JSON into an eng::MidiSong. parseScore walks the parts in order, adds a channel
 * setup for each and passes its note text to readNotes, which appends to the same song and returns
 * the beats it covered. The longest part then serves as the fallback for the song's length. Text
 * that does not parse to an object fails the whole read, while lesser faults are clamped or
 * reported through the caller's warnings and reading goes on.
 */
#include "game/core/MusicScores.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Application.h"
#include "engine/core/Json.h"

namespace {

int clampByte(const eng::Json& v, int fallback, int hi = 127) {
  // Clamping happens on the double, before the cast, so a huge number such as 1e12 gives `hi`
  // instead of overflowing the int.
  return int(std::clamp<double>(v.asNumber(fallback), 0, hi));
}

// Reads one part's tokens onto `song`; returns the beats they span.
double readNotes(const std::string& text, uint8_t channel, const std::string& where, eng::MidiSong& song,
                 std::vector<std::string>& warnings) {
  std::istringstream in(text);
  std::string token;
  double beat = 0;
  int index = 0;
  while (in >> token) {
    // Bar marks are counted as well, so the number in a warning is the token's place in the whole
    // text, from 1.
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
    // Cutting the text at '!' leaves just the length for strtod: "0.5!200" gives velocity 127 and
    // "0.5".
    if (size_t bang = rest.find('!'); bang != std::string::npos) {
      velocity = std::clamp(std::atoi(rest.c_str() + bang + 1), 1, 127);
      rest.resize(bang);
    }
    char* end = nullptr;
    double beats = std::strtod(rest.c_str(), &end);
    // `*end` rejects trailing text such as "1x", and the negated comparison also catches NaN.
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
        song.notes.push_back({beat, beats * 0.95, channel, uint8_t(key), uint8_t(velocity)});
      }
    }
    // Moves once per token, after all pitches of a chord have started on the same beat.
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
  // `name` is moved from here on, so later messages use song.name.
  song.name = std::move(name);
  song.tempoBpm = std::clamp(doc.member("tempo").asNumber(110), 30.0, 300.0);
  const double beatsPerBar = std::clamp(doc.member("beatsPerBar").asNumber(4), 1.0, 16.0);
  double longest = 0;
  const eng::Json parts = doc.member("parts");
  for (size_t i = 0; i < parts.size(); ++i) {
    const eng::Json part = parts.item(i);
    const std::string where = song.name + " part " + part.member("name").asString(std::to_string(i));
    eng::MidiChannelSetup c;
    c.channel = uint8_t(clampByte(part.member("channel"), 0, 15));
    c.program = uint8_t(clampByte(part.member("program"), 0));
    c.volume = uint8_t(clampByte(part.member("volume"), 100));
    c.pan = uint8_t(clampByte(part.member("pan"), 64));
    c.reverb = uint8_t(clampByte(part.member("reverb"), 40));
    song.channels.push_back(c);
    if (!part.member("notes").isString()) warnings.push_back(where + ": 'notes' is missing");
    longest = std::max(longest, readNotes(part.member("notes").asString(), c.channel, where, song, warnings));
  }
  song.lengthBeats = doc.contains("lengthBeats") ? doc.member("lengthBeats").asNumber(longest)
                     : doc.contains("bars")      ? doc.member("bars").asNumber(1) * beatsPerBar
                                                 : longest;
  // Zero, negative and NaN lengths end here, which keeps the length positive even for a score
  // without notes.
  if (!(song.lengthBeats > 0)) song.lengthBeats = std::max(1.0, longest);
  return song;
}

bool scoreLoops(std::string_view json) {
  eng::JsonParseResult parsed = eng::Json::parse(json);
  return parsed.ok() && parsed.value.member("loop").asBool(false);
}

std::string scorePath(std::string_view name) { return eng::assetPath("music/" + std::string(name) + ".json"); }
