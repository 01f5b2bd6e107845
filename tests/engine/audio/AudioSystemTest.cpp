// The mixer side: headless never opens anything, a missing device falls back to
// silent mixing, the disk driver shows a played clip really reaches the mix,
// and the mixer follows sources (channels, live volume, cached chunks).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSystemImpl.h"
#include "engine/core/Engine.h"

using namespace eng;

namespace {

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Only the pointer to the name is kept, so the name must outlive this object; the literals used
  // here do. The old value is copied into a string, since setenv may overwrite the storage getenv
  // points to. SDL reads its driver variables when audio opens, so an instance has to exist before
  // the AudioSystem is built.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // old_ stays empty when the variable was not set; it is then removed again rather than left
    // behind as an empty string.
    if (old_.empty()) ::unsetenv(name_);
    else ::setenv(name_, old_.c_str(), 1);
  }

 private:
  const char* name_;
  std::string old_;
};

class AudioSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log().setEcho(false);
    // The trace carries events of several types; only those of type "log" are kept, so the size of
    // logs is the number of log messages.
    engine.trace().setListener([this](const std::string& line) {
      if (line.find("\"type\":\"log\"") != std::string::npos) logs.push_back(line);
    });
  }
  // Counts lines, not occurrences: a line holding the text twice still adds one.
  int countLogs(const std::string& text) const {
    int n = 0;
    for (const auto& l : logs) n += l.find(text) != std::string::npos;
    return n;
  }
  AudioSource& makeSource() { return engine.createObject("Speaker").addComponent<AudioSource>(); }

  Engine engine;
  std::vector<std::string> logs;
};

TEST_F(AudioSystemTest, HeadlessOpensNothingAndSourcesStillTimeThemselves) {
  ScopedEnv bogus("SDL_AUDIODRIVER", "no-such-driver");  // would log the fallback if anything were opened
  AudioSystem& audio = engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/true));
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(audio.driverName(), "");
  EXPECT_TRUE(logs.empty());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

  AudioSource& s = makeSource();
  s.clip = synth::click("Click", 0.1f);
  s.play();
  // -1 means the source holds no mixer channel, so the playing state below has to come from the
  // source's own timing.
  EXPECT_EQ(s.channel_, -1);
  EXPECT_TRUE(s.isPlaying());
  // Seven frames must together outlast the 0.1 s clip, which takes more than about 14.3 ms a
  // frame.
  engine.runFrames(7);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSystemTest, MissingDeviceFallsBackToSilentMixingWithOneLine) {
  ScopedEnv bogus("SDL_AUDIODRIVER", "no-such-driver");
  AudioSystem& audio = engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/false));
  EXPECT_EQ(countLogs("No sound device; playing silently"), 1);
  EXPECT_EQ(logs.size(), 1u);
  // The silent fallback is SDL's dummy driver. It mixes, but it does not count as a device, hence
  // the false below.
  EXPECT_EQ(audio.driverName(), "dummy");
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(AudioSystem::active(), &audio);

  // The mixer runs: a clip takes a channel, and lets it go once the mixer has finished it.
  AudioSource& s = makeSource();
  s.clip = synth::click("Click", 0.02f);
  s.play();
  ASSERT_GE(s.channel_, 0);
  EXPECT_EQ(Mix_Playing(s.channel_), 1);
  // Waits at most 200 * 5 ms = 1 s for a 0.02 s clip and leaves as soon as the channel is
  // released. The sleep gives the mixer real time to play; the tick gives the engine a frame in
  // which to follow it.
  for (int i = 0; i < 200 && s.channel_ >= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.tick();
  }
  EXPECT_EQ(s.channel_, -1);
}

TEST_F(AudioSystemTest, MixerFollowsVolumeRestartsAndStops) {
  ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  AudioSystem& audio = engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/false));
  ASSERT_EQ(audio.driverName(), "dummy");
  AudioSource& s = makeSource();
  s.clip = synth::melody("Tune", {60, 64, 67}, 0.5f);
  s.loop = true;
  s.play();
  // Remembered because the restart further down may put the source on another channel.
  const int first = s.channel_;
  ASSERT_GE(first, 0);
  // A volume of -1 only asks for the current value. Full volume is 128 in SDL_mixer, so the 0.5
  // set next must read back as 64.
  EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME);
  s.volume = 0.5f;
  engine.tick();
  EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME / 2) << "volume is applied while playing";

  // One second long, so it is still sounding when the channels are counted just below.
  s.playOneShot(synth::click("Click", 1.0f), 0.5f);
  s.play();  // restart: the old main voice goes, the one-shot stays
  int sounding = 0;
  // Allocating -1 channels changes nothing and returns how many there are. Mix_Playing gives 0 or
  // 1 for a single channel, so the sum is the number of voices: the restarted tune and the
  // one-shot.
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) sounding += Mix_Playing(ch);
  EXPECT_EQ(sounding, 2);
  EXPECT_EQ(audio.impl().chunks.size(), 2u) << "a replayed clip reuses its converted chunk";

  s.object().setActive(false);
  EXPECT_EQ(Mix_Playing(-1), 0) << "disabling the source silences all it plays";
  // Drops the test's last hold on the tune; the click was a temporary handed to playOneShot. The
  // next tick can then empty the cache.
  s.clip.reset();
  engine.tick();
  EXPECT_TRUE(audio.impl().chunks.empty()) << "chunks of clips nobody holds are freed";
}

TEST_F(AudioSystemTest, AnOverlayPausesEverySoundAndSoundsStartedUnderItWaitToo) {
  ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
  engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/false));
  AudioSource& music = makeSource();
  music.clip = synth::melody("Tune", {60, 64, 67}, 0.5f);
  music.loop = true;
  music.play();
  engine.tick();
  const int tune = music.channel_;
  ASSERT_GE(tune, 0);
  EXPECT_EQ(Mix_Paused(tune), 0);

  const int ad = 0;
  // The address of ad identifies who holds the overlay, and the release below must pass the same
  // one.
  engine.holdOverlay(&ad, true);
  engine.tick();
  EXPECT_EQ(Mix_Paused(tune), 1) << "the music waits under the ad";
  AudioSource& jingle = makeSource();
  jingle.clip = synth::jingle("Over", false);
  // No tick comes between this and the check of the channel, so play() itself has to leave the new
  // voice paused while the overlay is held.
  jingle.play();
  ASSERT_GE(jingle.channel_, 0);
  EXPECT_EQ(Mix_Paused(jingle.channel_), 1) << "a sound started while the ad is up waits for it";

  engine.holdOverlay(&ad, false);
  engine.tick();
  EXPECT_EQ(Mix_Paused(tune), 0);
  EXPECT_EQ(Mix_Paused(jingle.channel_), 0);
  EXPECT_EQ(music.channel_, tune) << "paused, not stopped: it goes on where it was";
}

TEST_F(AudioSystemTest, DiskDriverRecordsAPlayedClip) {
  // The process id keeps test processes running at the same time from writing to one file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("audio-disk-" + std::to_string(::getpid()) + ".raw")).string();
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
    auto system = std::make_unique<AudioSystem>(engine, /*headless=*/false);
    ASSERT_EQ(system->driverName(), "disk");
    // Unlike the dummy driver, the disk driver counts as a device.
    EXPECT_TRUE(system->hasDevice());
    engine.addSystem(std::move(system));
    AudioSource& s = makeSource();
    // At 0.3 s the clip fits whole into the 400 ms wait below.
    s.clip = synth::melody("Beep", {69}, 0.3f, 0.5f, synth::Wave::Sine);
    s.play();
    // The disk driver consumes the mix at the device's pace.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    s.stop();
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_GT(bytes.size(), 4000u);
  int peak = 0;
  // Takes the raw bytes two at a time as 16-bit samples; memcpy avoids a misaligned read, and the
  // bound skips an odd last byte. Widening to int before abs keeps -32768 from overflowing.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, &bytes[i], 2);
    peak = std::max(peak, std::abs(int(v)));
  }
  EXPECT_GT(peak, 4000) << "the mix holds the clip, not silence";
}

// A streamed clip of a known pattern: frame i of each round is (v, -v) with v = 100 + 20 * (i % 1000).
struct PatternReader final : ClipReader {
  // Number of readers alive, raised by the constructor and lowered by the destructor, so a test
  // can see when a voice creates and destroys its reader.
  static inline int open = 0;
  explicit PatternReader(size_t frames) : frames(frames) { ++open; }
  ~PatternReader() override { --open; }
  // The position survives between calls, so pieces of any size join up. With loop set, reaching
  // the end wraps to frame 0 before a sample is made; without it, zeros follow the end.
  void read(int16_t* out, size_t n, bool loop) override {
    for (size_t k = 0; k < n; ++k, ++at) {
      if (at == frames && loop) at = 0;
      // Runs from 100 at frame 0 to 20080 at frame 999, then starts at 100 again. It is never zero
      // inside the clip, so a zero in the recording can only be silence.
      const int16_t v = at < frames ? int16_t(100 + 20 * (at % 1000)) : 0;
      out[2 * k] = v;
      out[2 * k + 1] = int16_t(-v);
    }
  }
  size_t frames, at = 0;
};

TEST_F(AudioSystemTest, AStreamedClipReachesTheMixAsItsReaderMakesIt) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("audio-stream-" + std::to_string(::getpid()) + ".raw")).string();
  // Static because make_unique binds a reference to it inside the lambda below, which captures
  // nothing.
  static constexpr size_t kFrames = 4410;  // a tenth of a second, played round after round
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
    AudioSystem& audio = engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/false));
    ASSERT_EQ(audio.driverName(), "disk");
    auto clip = std::make_shared<AudioClip>();
    clip->name = "Pattern";
    clip->channels = 2;
    // A streamed clip gives its length here and leaves its samples empty; the sound comes from the
    // reader openStream returns.
    clip->streamFrames = kFrames;
    clip->openStream = []() -> std::unique_ptr<ClipReader> { return std::make_unique<PatternReader>(kFrames); };
    AudioSource& s = makeSource();
    s.clip = clip;
    s.loop = true;
    s.play();
    ASSERT_GE(s.channel_, 0);
    EXPECT_EQ(PatternReader::open, 1);
    // 400 ms is about four rounds of 4410 frames, well above the two the checks below need.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    s.stop();
    // Checked straight after stop(), with no tick between, so stop() itself must have destroyed
    // the reader.
    EXPECT_EQ(PatternReader::open, 0) << "a stopped voice lets its reader go";
    EXPECT_TRUE(audio.impl().chunks.empty()) << "nothing of a streamed clip is cached";
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  std::vector<int16_t> mix(bytes.size() / 2);
  std::memcpy(mix.data(), bytes.data(), mix.size() * 2);
  // The recording may begin with silence mixed before play(); the first nonzero value is the left
  // sample of the pattern's frame 0.
  size_t first = 0;
  while (first < mix.size() && mix[first] == 0) ++first;
  ASSERT_LT(first + 2 * kFrames * 2, mix.size()) << "at least two rounds were recorded";
  // Every frame from the first sound until the stop is the pattern's, the rounds joined.
  size_t frame = 0;
  // Steps one stereo frame at a time and ends at the first zero on the left, where the voice was
  // stopped. Across a join, frame 4409 must be 8280 (409 * 20 + 100) and frame 4410 must be 100
  // again, with nothing lost or inserted.
  for (size_t i = first; i + 1 < mix.size() && mix[i] != 0; i += 2, ++frame) {
    const int16_t v = int16_t(100 + 20 * ((frame % kFrames) % 1000));
    ASSERT_EQ(mix[i], v) << "frame " << frame;
    ASSERT_EQ(mix[i + 1], -v) << "frame " << frame;
  }
  // Without this, a gap early in the recording would merely end the loop and pass; more than 8820
  // matching frames prove two full rounds and the joins after them.
  EXPECT_GT(frame, 2 * kFrames);
}

}  // namespace
