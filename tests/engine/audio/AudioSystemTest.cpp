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
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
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
    engine.trace().setListener([this](const std::string& line) {
      if (line.find("\"type\":\"log\"") != std::string::npos) logs.push_back(line);
    });
  }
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
  EXPECT_EQ(s.channel_, -1);
  EXPECT_TRUE(s.isPlaying());
  engine.runFrames(7);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSystemTest, MissingDeviceFallsBackToSilentMixingWithOneLine) {
  ScopedEnv bogus("SDL_AUDIODRIVER", "no-such-driver");
  AudioSystem& audio = engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/false));
  EXPECT_EQ(countLogs("No sound device; playing silently"), 1);
  EXPECT_EQ(logs.size(), 1u);
  EXPECT_EQ(audio.driverName(), "dummy");
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(AudioSystem::active(), &audio);

  // The mixer runs: a clip takes a channel, and lets it go once the mixer has finished it.
  AudioSource& s = makeSource();
  s.clip = synth::click("Click", 0.02f);
  s.play();
  ASSERT_GE(s.channel_, 0);
  EXPECT_EQ(Mix_Playing(s.channel_), 1);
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
  const int first = s.channel_;
  ASSERT_GE(first, 0);
  EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME);
  s.volume = 0.5f;
  engine.tick();
  EXPECT_EQ(Mix_Volume(first, -1), MIX_MAX_VOLUME / 2) << "volume is applied while playing";

  s.playOneShot(synth::click("Click", 1.0f), 0.5f);
  s.play();  // restart: the old main voice goes, the one-shot stays
  int sounding = 0;
  for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) sounding += Mix_Playing(ch);
  EXPECT_EQ(sounding, 2);
  EXPECT_EQ(audio.impl().chunks.size(), 2u) << "a replayed clip reuses its converted chunk";

  s.object().setActive(false);
  EXPECT_EQ(Mix_Playing(-1), 0) << "disabling the source silences all it plays";
  s.clip.reset();
  engine.tick();
  EXPECT_TRUE(audio.impl().chunks.empty()) << "chunks of clips nobody holds are freed";
}

TEST_F(AudioSystemTest, DiskDriverRecordsAPlayedClip) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("audio-disk-" + std::to_string(::getpid()) + ".raw")).string();
  {
    ScopedEnv disk("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", path.c_str());
    auto system = std::make_unique<AudioSystem>(engine, /*headless=*/false);
    ASSERT_EQ(system->driverName(), "disk");
    EXPECT_TRUE(system->hasDevice());
    engine.addSystem(std::move(system));
    AudioSource& s = makeSource();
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
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    int16_t v;
    std::memcpy(&v, &bytes[i], 2);
    peak = std::max(peak, std::abs(int(v)));
  }
  EXPECT_GT(peak, 4000) << "the mix holds the clip, not silence";
}

}  // namespace
