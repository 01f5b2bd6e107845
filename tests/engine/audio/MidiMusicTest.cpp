// Music from MIDI: a song written as notes becomes a MIDI file, the synthesizer
// renders it offline with the installed General MIDI soundfont, and without the
// soundfont the game gets silence of the right length and one log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/audio/MidiMusic.h"
#include "engine/audio/MidiSong.h"
#include "engine/audio/SoundFontSubset.h"

using namespace eng;

namespace {

MidiSong arpeggio() {
  MidiSong s;
  s.name = "Arpeggio";
  s.tempoBpm = 120;
  s.lengthBeats = 4;
  s.channels = {{0, 12, 100, 40, 30}, {9, 0, 90, 64, 20}};  // marimba on the left, drums
  double beat = 0;
  for (int key : {60, 64, 67, 72}) {
    s.notes.push_back({beat, 0.9, 0, uint8_t(key), 100});
    s.notes.push_back({beat, 0.2, 9, 42, 70});  // closed hat
    beat += 1;
  }
  return s;
}

double rms(const AudioClip& c, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(c.samples[i]) * c.samples[i];
  return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

TEST(MidiSongTest, NamesAndTheFileLayout) {
  const struct {
    const char* name;
    int key;
  } names[] = {{"C4", 60}, {"A4", 69}, {"F#3", 54}, {"Bb2", 46}, {"C-1", 0}, {"kick", 36}, {"hat", 42},
               {"H4", -1}, {"C", -1}, {"G9", 127}, {"A9", -1}, {"", -1}};
  for (const auto& n : names) EXPECT_EQ(midiKeyByName(n.name), n.key) << n.name;

  std::vector<uint8_t> file = writeMidiFile(arpeggio());
  ASSERT_GT(file.size(), 22u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "MThd");
  EXPECT_EQ(std::string(file.begin() + 14, file.begin() + 18), "MTrk");
  const uint32_t trackBytes = uint32_t(file[18]) << 24 | uint32_t(file[19]) << 16 | uint32_t(file[20]) << 8 | file[21];
  EXPECT_EQ(trackBytes + 22, file.size()) << "the track's length covers the rest of the file";
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 3, file.end()), (std::vector<uint8_t>{0xFF, 0x2F, 0x00}));
}

TEST(MidiMusicTest, RendersAudibleStereoMusicOfTheSongsLength) {
  MidiRenderSettings settings;
  if (!std::ifstream(settings.soundFontPath)) GTEST_SKIP() << "no soundfont at " << settings.soundFontPath;
  MidiSong song = arpeggio();
  std::string error;
  AudioClipPtr clip = renderMidi("Arpeggio", writeMidiFile(song), song.lengthSeconds(), settings, error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(clip->channels, 2);
  EXPECT_NEAR(clip->lengthSeconds(), song.lengthSeconds() + settings.tailSeconds, 0.01);
  EXPECT_GT(rms(*clip, 0, clip->samples.size() / 2), 1000) << "the notes sound";
  // Panned left: the left channel carries more of the marimba than the right.
  double left = 0, right = 0;
  for (size_t i = 0; i + 1 < clip->samples.size(); i += 2) {
    left += std::abs(clip->samples[i]);
    right += std::abs(clip->samples[i + 1]);
  }
  EXPECT_GT(left, right * 1.1);
  // A loop folds its ring-out onto its start: exactly the song's length, and the first
  // moment is not silent (the last note's tail sounds there).
  settings.loop = true;
  AudioClipPtr loop = renderMidi("Loop", writeMidiFile(song), song.lengthSeconds(), settings, error);
  EXPECT_NEAR(loop->lengthSeconds(), song.lengthSeconds(), 0.01);
  EXPECT_GT(rms(*loop, 0, 400), 20);
}

// Reads `frames` frames of `clip`'s stream in uneven pieces, as the mixer asks for them.
std::vector<int16_t> readStream(const AudioClip& clip, size_t frames, bool loop) {
  std::unique_ptr<ClipReader> reader = clip.openStream();
  std::vector<int16_t> out(frames * 2);
  const size_t pieces[] = {333, 1024, 7, 4097};
  for (size_t at = 0, k = 0; at < frames; ++k) {
    const size_t n = std::min(pieces[k % 4], frames - at);
    reader->read(out.data() + 2 * at, n, loop);
    at += n;
  }
  return out;
}

TEST(MidiMusicTest, AStreamedClipPlaysTheSamplesOfTheWholeOneRoundAfterRound) {
  MidiRenderSettings settings;
  if (!std::ifstream(settings.soundFontPath)) GTEST_SKIP() << "no soundfont at " << settings.soundFontPath;
  const MidiSong song = arpeggio();
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "ring-out");
    settings.loop = loop;
    std::string error;
    AudioClipPtr whole = renderMidi("Whole", writeMidiFile(song), song.lengthSeconds(), settings, error);
    AudioClipPtr streamed = streamMidi("Streamed", writeMidiFile(song), song.lengthSeconds(), settings, error);
    EXPECT_EQ(error, "");
    ASSERT_TRUE(streamed->openStream);
    EXPECT_TRUE(streamed->samples.empty()) << "nothing of the track is held";
    EXPECT_EQ(streamed->lengthSeconds(), whole->lengthSeconds());

    // Played looping, round after round the same samples: a fresh synthesizer's each time,
    // with a loop's ring-out over its start.
    const size_t frames = whole->samples.size() / 2;
    std::vector<int16_t> expected;
    for (int round = 0; round < 3; ++round) expected.insert(expected.end(), whole->samples.begin(), whole->samples.end());
    expected.resize(2 * (2 * frames + frames / 3));
    EXPECT_TRUE(readStream(*streamed, 2 * frames + frames / 3, true) == expected);

    // Played once, silence follows the end.
    std::vector<int16_t> once = readStream(*streamed, frames + 600, false);
    EXPECT_TRUE(std::equal(whole->samples.begin(), whole->samples.end(), once.begin()));
    EXPECT_TRUE(std::all_of(once.begin() + std::ptrdiff_t(2 * frames), once.end(), [](int16_t v) { return v == 0; }));
  }
}

TEST(MidiMusicTest, InstrumentsSoundedAreTheProgramsInForceAtEachNote) {
  using I = MidiInstrument;
  EXPECT_EQ(instrumentsSounded(writeMidiFile(arpeggio())), (std::vector<I>{{0, 12}, {128, 0}}));
  // One track: bank 1 chosen, program 5 for a note; program 7 only before a note-on of
  // velocity 0 (a note-off); channel 10 given program 25 (a drum kit); running status.
  const std::vector<uint8_t> body = {0x00, 0xB0, 0x00, 0x01, 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64,
                                     0x10, 0x3E, 0x64, 0x00, 0xC0, 0x07, 0x00, 0x90, 0x3C, 0x00,
                                     0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xC9, 0x19, 0x00, 0x99, 0x24, 0x50,
                                     0x00, 0xFF, 0x2F, 0x00};
  std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0,
                               uint8_t(body.size())};
  file.insert(file.end(), body.begin(), body.end());
  EXPECT_EQ(instrumentsSounded(file), (std::vector<I>{{1, 5}, {128, 25}}));
  EXPECT_TRUE(instrumentsSounded({'n', 'o', 'p', 'e'}).empty());
  file.resize(file.size() - 10);  // cut short: what was read still counts
  EXPECT_EQ(instrumentsSounded(file), (std::vector<I>{{1, 5}}));
}

TEST(MidiMusicTest, TheSongsCutDownSoundfontPlaysItSampleForSampleAtAFractionOfTheSize) {
  MidiRenderSettings settings;
  std::ifstream in(settings.soundFontPath, std::ios::binary);
  if (!in) GTEST_SKIP() << "no soundfont at " << settings.soundFontPath;
  const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const MidiSong song = arpeggio();
  const std::string subset = soundFontSubset(font, instrumentsSounded(writeMidiFile(song)));
  ASSERT_FALSE(subset.empty());
  EXPECT_LT(subset.size(), font.size() / 5);
  EXPECT_TRUE(soundFontSubset(font.substr(0, 4000), {{0, 12}}).empty()) << "a cut file loads whole, not broken";

  std::string error;
  settings.wholeSoundFont = true;
  AudioClipPtr whole = renderMidi("Whole font", writeMidiFile(song), song.lengthSeconds(), settings, error);
  settings.wholeSoundFont = false;
  AudioClipPtr cut = renderMidi("Cut font", writeMidiFile(song), song.lengthSeconds(), settings, error);
  EXPECT_EQ(error, "");
  ASSERT_GT(rms(*whole, 0, whole->samples.size()), 100);
  EXPECT_TRUE(cut->samples == whole->samples);
}

TEST(MidiMusicTest, WithoutTheSoundfontItIsSilenceAndOneLogLine) {
  MidiRenderSettings settings;
  settings.soundFontPath = "/nonexistent/NoSuch.sf2";
  MidiSong song = arpeggio();
  std::string error;
  AudioClipPtr clip = renderMidi("Arpeggio", writeMidiFile(song), song.lengthSeconds(), settings, error);
  EXPECT_NE(error.find("NoSuch.sf2"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  EXPECT_NEAR(clip->lengthSeconds(), song.lengthSeconds() + settings.tailSeconds, 0.01);
  EXPECT_EQ(rms(*clip, 0, clip->samples.size()), 0);
  AudioClipPtr streamed = streamMidi("Arpeggio", writeMidiFile(song), song.lengthSeconds(), settings, error);
  EXPECT_NE(error.find("NoSuch.sf2"), std::string::npos) << error;
  EXPECT_EQ(streamed->lengthSeconds(), clip->lengthSeconds());
  const std::vector<int16_t> heard = readStream(*streamed, 3000, true);
  EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](int16_t v) { return v == 0; }));

  // A file the synthesizer cannot read is silence too.
  settings = MidiRenderSettings{};
  if (!std::ifstream(settings.soundFontPath)) return;
  AudioClipPtr junk = renderMidi("Junk", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'}, 1.0, settings, error);
  EXPECT_NE(error, "");
  EXPECT_EQ(rms(*junk, 0, junk->samples.size()), 0);

  // So is a render told to stop (the process quits).
  const std::atomic<bool> stop{true};
  settings.cancel = &stop;
  AudioClipPtr stopped = renderMidi("Stopped", writeMidiFile(song), song.lengthSeconds(), settings, error);
  EXPECT_NEAR(stopped->lengthSeconds(), song.lengthSeconds() + settings.tailSeconds, 0.01);
  EXPECT_EQ(rms(*stopped, 0, stopped->samples.size()), 0);
}

}  // namespace
