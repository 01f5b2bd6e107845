// Scores with numbers out of all proportion (a damaged install, a hostile data folder): every
// numeric key is held to its range with a warning naming its place, so start-up neither runs
// out of memory nor synthesises for ever, and note names never overflow.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/core/MusicScores.h"

namespace {

// A file that can't be opened comes back as an empty string, not an error, so callers have to
// check for that before parsing.
std::string readHostile(const std::string& name) {
  std::ifstream in(std::string(SM_SOURCE_DIR) + "/tests/fixtures/hostile/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Matches by substring, so a test can pin only the place and leave the rest of the wording free.
bool anyWarningHas(const std::vector<std::string>& warnings, const std::string& text) {
  for (const std::string& w : warnings)
    if (w.find(text) != std::string::npos) return true;
  return false;
}

TEST(ScoreRangesTest, HostileScoresPlayWithinTheLongestPieceAndSayWhy) {
  const struct {
    const char* file;
    const char* name;
    const char* warned;
  } cases[] = {
      {"score-game-over-lengthBeats-1e6-bad-alloc-abort.json", "game-over", "game-over.lengthBeats: 1e+06 is outside"},
      {"score-menu-theme-bars-1e6-startup-hang.json", "menu-theme", "menu-theme.bars: 1e+06 is outside"},
      {"score-note-octave-int-overflow-ub.json", "octave", "'C99999999999' is not a note"},
      {"score-note-negative-octave-int-overflow-ub.json", "negative", "'C-999999999' is not a note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = readHostile(c.file);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> warnings;
    std::string error;
    auto song = parseScore(text, c.name, warnings, error);
    // A null song ends the whole test here, including the cases still to come, because the next
    // line dereferences it.
    ASSERT_TRUE(song) << error;
    EXPECT_LE(song->lengthSeconds(), kMaxScoreSeconds);
    EXPECT_TRUE(anyWarningHas(warnings, c.warned)) << (warnings.empty() ? "no warning" : warnings.front());
  }
}

TEST(ScoreRangesTest, EveryNumberIsHeldToItsRangeAtItsPlace) {
  std::vector<std::string> warnings;
  std::string error;
  // Nine values here are bad: six keys (tempo, beatsPerBar, channel, program, volume, pan) and the
  // velocity after "!" in each of the three notes. The bars and reverb values are acceptable.
  auto song = parseScore(R"({"tempo": 1e9, "beatsPerBar": 0, "bars": 2, "parts": [
      {"name": "lead", "channel": 99, "program": -5, "volume": "loud", "pan": 1e300, "reverb": 127,
       "notes": "C4:1!99999999999 D4:1!-3 E4:1!soft"}]})",
                         "odd", warnings, error);
  ASSERT_TRUE(song) << error;
  EXPECT_DOUBLE_EQ(song->tempoBpm, 300);
  // The zero beatsPerBar is raised to 1, so 2 bars x 1 beat gives 2.
  EXPECT_DOUBLE_EQ(song->lengthBeats, 2) << "two bars of one beat";
  ASSERT_EQ(song->channels.size(), 1u);
  EXPECT_EQ(song->channels[0].channel, 15);
  EXPECT_EQ(song->channels[0].program, 0);
  EXPECT_EQ(song->channels[0].volume, 100) << "not a number: the default";
  EXPECT_EQ(song->channels[0].pan, 127);
  ASSERT_EQ(song->notes.size(), 3u);
  EXPECT_EQ(song->notes[0].velocity, 127);
  EXPECT_EQ(song->notes[1].velocity, 1);
  // A velocity that isn't a number keeps its note at 90, where numbers out of range go to the
  // nearest end: 99999999999 to 127, -3 to 1.
  EXPECT_EQ(song->notes[2].velocity, 90);
  for (const char* place : {"odd.tempo", "odd.beatsPerBar", "odd part lead.channel", "odd part lead.program",
                            "odd part lead.volume: not a number", "odd part lead.pan", "token 1 velocity",
                            "token 2 velocity", "token 3 'E4:1!soft'"})
    EXPECT_TRUE(anyWarningHas(warnings, place)) << place;
  // The loop above can't notice a surplus or repeated warning; the exact count does.
  EXPECT_EQ(warnings.size(), 9u) << "reverb 127 is inside its range";
}

}  // namespace
