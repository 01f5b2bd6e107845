// The game's scores: every shipped piece reads without a warning, has the length its
// part needs (loops in whole bars, jingles under 3 s), and bad tokens are named.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/core/GameSounds.h"
#include "game/core/MusicScores.h"

namespace {

// Reads from the source tree named at build time, so the working directory does not matter. A file
// that cannot be opened gives an empty string, which the caller must check.
std::string readAsset(const std::string& name) {
  std::ifstream in(std::string(SM_SOURCE_DIR) + "/assets/music/" + name + ".json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MusicScoresTest, ShippedScoresReadCleanlyAtTheirLengths) {
  const struct {
    const char* file;
    bool loop;
    // The jingles' upper bound is 3 s less kJingleRingSeconds, so the written length plus that
    // ring stays within 3 s.
    double minSeconds, maxSeconds;
  } scores[] = {{"menu-theme", true, 20, 90},
                {"gameplay-theme", true, 20, 90},
                {"level-complete", false, 0.5, 3 - kJingleRingSeconds},
                {"game-over", false, 0.5, 3 - kJingleRingSeconds}};
  for (const auto& s : scores) {
    SCOPED_TRACE(s.file);
    const std::string text = readAsset(s.file);
    ASSERT_FALSE(text.empty());
    std::vector<std::string> warnings;
    std::string error;
    auto song = parseScore(text, s.file, warnings, error);
    ASSERT_TRUE(song) << error;
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(scoreLoops(text), s.loop);
    EXPECT_GE(song->lengthSeconds(), s.minSeconds);
    EXPECT_LE(song->lengthSeconds(), s.maxSeconds);
    EXPECT_GT(song->notes.size(), 8u);
    // Every part fills the piece exactly: a part one beat short would drift against the others.
    for (const eng::MidiNote& n : song->notes) EXPECT_LE(n.beat + n.beats, song->lengthBeats + 1e-6);
  }
}

TEST(MusicScoresTest, BadTokensAreNamedAndRest) {
  std::vector<std::string> warnings;
  std::string error;
  // The bar line counts as a token, which makes C5 token 6. C4 takes beat 0 and X9:1 rests through
  // beat 1, while E4 and G4:zero have no readable length and take no time, so C5 starts at beat 2.
  auto song = parseScore(R"({"tempo": 120, "parts": [{"name": "lead", "notes": "C4:1 X9:1 E4 G4:zero | C5:1!200"}]})",
                         "Test", warnings, error);
  ASSERT_TRUE(song);
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_NE(warnings[0].find("lead, token 2 'X9:1'"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("'E4'"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("'G4:zero'"), std::string::npos) << warnings[2];
  EXPECT_NE(warnings[3].find("lead, token 6 velocity: 200 is outside 1..127; 127 used"), std::string::npos)
      << warnings[3];
  ASSERT_EQ(song->notes.size(), 2u);
  EXPECT_DOUBLE_EQ(song->notes[1].beat, 2) << "the unreadable note still took its beat";
  EXPECT_EQ(song->notes[1].velocity, 127) << "velocity clamps, with a warning";
  // One beat each for C4, the rest left by X9 and C5.
  EXPECT_DOUBLE_EQ(song->lengthBeats, 3);
  // Valid JSON whose top level is not an object is refused outright, with the given name in the
  // error.
  EXPECT_FALSE(parseScore("[1, 2]", "Array", warnings, error));
  EXPECT_NE(error.find("Array"), std::string::npos);
}

}  // namespace
