// The player's settings file: bad values are warned about with their key and line and give
// the default, the player's own lines survive a rewrite, a first start writes every key,
// and the volumes reach the mixer.
#include "game/core/PlayerSettings.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

namespace {

using game::PlayerSettings;

// Gives each test an engine, a scratch directory and the list of warnings logged so far. The file
// itself is not created here, so a test that skips write() starts as on a first launch.
class PlayerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) {
      // Matches the raw text of the trace line. If the trace wrote this field differently, no
      // warning would be collected and the checks for an empty list would pass without proving
      // anything.
      if (line.find("\"level\":\"warning\"") != std::string::npos) warnings.push_back(line);
    });
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The listener captures this and fills warnings, which is destroyed before engine because
    // members go in reverse order. Detaching it here keeps a late log line from reaching a dead
    // vector.
    engine.trace().setListener(nullptr);
    std::filesystem::remove_all(dir);
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a test
  // opens the file.
  void write(const std::string& text) { std::ofstream(file) << text; }

  // The process id keeps test processes running side by side out of each other's directory. dir
  // must stay declared before file, which is built from it.
  std::string dir = (std::filesystem::temp_directory_path() / ("settings-" + std::to_string(::getpid()))).string();
  std::string file = dir + "/settings.ini";
  eng::Engine engine;
  std::vector<std::string> warnings;
};

TEST_F(PlayerSettingsTest, ABadValueIsWarnedWithItsKeyAndLineAndGivesTheDefault) {
  struct Case {
    const char* line;
    std::string_view key;
    float expected;
    bool warned;
  };
  // A refused value gives the default, not the nearest limit: -5 for the effects yields 100, not
  // 0. Volumes take whole numbers and switches only 0 or 1. The last row shows that spaces around
  // the key and value and a trailing carriage return are accepted.
  const Case cases[] = {
      {"volume.master = 50", PlayerSettings::kMasterVolume, 50, false},
      {"volume.music = 140", PlayerSettings::kMusicVolume, 100, true},
      {"volume.effects = -5", PlayerSettings::kEffectsVolume, 100, true},
      {"volume.music = loud", PlayerSettings::kMusicVolume, 100, true},
      {"volume.music = 50.5", PlayerSettings::kMusicVolume, 100, true},
      {"volume.music =", PlayerSettings::kMusicVolume, 100, true},
      {"volume.effects = 0", PlayerSettings::kEffectsVolume, 0, false},
      {"look.mouseSensitivity = 2.5", PlayerSettings::kMouseSensitivity, 2.5f, false},
      {"look.mouseSensitivity = 0.1", PlayerSettings::kMouseSensitivity, 1, true},
      {"look.stickSensitivity = 4.01", PlayerSettings::kStickSensitivity, 1, true},
      {"look.stickSensitivity = nan", PlayerSettings::kStickSensitivity, 1, true},
      {"look.stickSensitivity = 1,5", PlayerSettings::kStickSensitivity, 1, true},
      {"look.invertVertical = 1", PlayerSettings::kInvertVertical, 1, false},
      {"look.invertVertical = 2", PlayerSettings::kInvertVertical, 0, true},
      {"look.invertVertical = yes", PlayerSettings::kInvertVertical, 0, true},
      {"camera.driftBack = 0", PlayerSettings::kDriftBack, 0, false},
      {"camera.driftBack = 0.5", PlayerSettings::kDriftBack, 1, true},
      {"  camera.driftBack=0  \r", PlayerSettings::kDriftBack, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    warnings.clear();
    // A fresh object for each row, so that a value read in one row cannot pass for the default in
    // the next.
    PlayerSettings settings(engine);
    settings.read(std::string("# mine\n\n") + c.line + "\n", "settings.ini");
    EXPECT_FLOAT_EQ(settings.get(c.key), c.expected);
    if (c.warned) {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find("settings.ini line 3: " + std::string(c.key)), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    }
  }
}

TEST_F(PlayerSettingsTest, ARewriteKeepsThePlayersOwnLinesAndAddsTheMissingKeys) {
  write("# my settings\r\nvolume.music = 30\r\nfuture.key = something\r\n\r\nvolume.effects = 300\r\n");
  PlayerSettings settings(engine);
  settings.open(file);
  // Counted before the setters run. The unknown future.key brings no warning.
  EXPECT_EQ(warnings.size(), 1u) << "the effects' 300";
  settings.set(PlayerSettings::kMasterVolume, 55);
  settings.set(PlayerSettings::kMouseSensitivity, 1.5f);
  settings.set(PlayerSettings::kMusicVolume, 130);  // a setter clamps
  // Read while settings is still alive and without a save call, so the setters themselves must
  // have written the file. Known keys change in place, the refused 300 becomes the default 100,
  // and missing keys follow at the end, those not set here at their defaults. Line ends come out
  // as plain newlines.
  EXPECT_EQ(slurp(file),
            "# my settings\nvolume.music = 100\nfuture.key = something\n\nvolume.effects = 100\n"
            "volume.master = 55\nlook.mouseSensitivity = 1.5\nlook.stickSensitivity = 1\n"
            "look.invertVertical = 0\ncamera.driftBack = 1\nreplay.ghost = 1\n");
}

TEST_F(PlayerSettingsTest, AFirstStartWritesEveryKeyAtItsDefaultAndReadsItBack) {
  {
    PlayerSettings first(engine);
    first.open(file);
    first.set(PlayerSettings::kStickSensitivity, 2.25f);
    first.set(PlayerSettings::kDriftBack, 0);
  }
  const std::string text = slurp(file);
  // Walks the specs rather than a fixed list, so a setting added later is covered without touching
  // this test.
  for (const game::SettingSpec& s : PlayerSettings::specs())
    EXPECT_NE(text.find(std::string(s.key) + " = "), std::string::npos) << s.key;
  PlayerSettings again(engine);
  again.open(file);
  EXPECT_FLOAT_EQ(again.get(PlayerSettings::kStickSensitivity), 2.25f);
  EXPECT_FALSE(again.isOn(PlayerSettings::kDriftBack));
  EXPECT_FLOAT_EQ(again.get(PlayerSettings::kMasterVolume), 100);
  // Covers both objects: neither the absent file at first nor the written defaults may cause a
  // warning.
  EXPECT_TRUE(warnings.empty());
}

/// The silent mixer for one test: channels and their volumes, no device.
struct ScopedDriver {
  ScopedDriver() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
  ~ScopedDriver() { ::unsetenv("SDL_AUDIODRIVER"); }
};

// What reaches the mixer: the music at 50 halves the music, the master level halves everything.
TEST_F(PlayerSettingsTest, VolumesScaleWhatReachesTheMixerByBus) {
  // Must come before the audio system is added, since SDL reads the variable when it opens the
  // audio device.
  ScopedDriver dummy;
  auto& audio = engine.addSystem(std::make_unique<eng::AudioSystem>(engine, /*headless=*/false));
  ASSERT_EQ(audio.driverName(), "dummy");
  eng::AudioSource& music = engine.createObject("Music").addComponent<eng::AudioSource>();
  music.bus = eng::AudioBus::Music;
  eng::AudioSource& effects = engine.createObject("Effects").addComponent<eng::AudioSource>();
  for (eng::AudioSource* s : {&music, &effects}) {
    s->clip = eng::synth::melody("Tune", {60, 64, 67}, 0.5f);
    // Looping keeps each source on its channel for the whole test, however many ticks pass.
    s->loop = true;
    s->play();
    // Mix_Volume takes channel -1 to mean all channels, so a source without a channel would make
    // the checks below read the wrong thing.
    ASSERT_GE(s->channel_, 0);
  }
  PlayerSettings& settings = PlayerSettings::install(engine);
  // Settings reach the channels during a tick, so one is run after each change and before the
  // volumes are read. Passing -1 as the volume only queries it.
  engine.tick();
  EXPECT_EQ(Mix_Volume(music.channel_, -1), MIX_MAX_VOLUME);
  settings.set(PlayerSettings::kMusicVolume, 50);
  engine.tick();
  EXPECT_EQ(Mix_Volume(music.channel_, -1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(effects.channel_, -1), MIX_MAX_VOLUME) << "effects have their own level";
  settings.set(PlayerSettings::kMasterVolume, 50);
  effects.volume = 0.5f;  // on top of the source's own volume
  engine.tick();
  // Both end at a quarter by different routes: music is 0.5 for its bus times 0.5 for master,
  // effects are 0.5 for the source times 0.5 for master. With a maximum of 128 that is 32.
  EXPECT_EQ(Mix_Volume(music.channel_, -1), MIX_MAX_VOLUME / 4);
  EXPECT_EQ(Mix_Volume(effects.channel_, -1), MIX_MAX_VOLUME / 4);
  settings.set(PlayerSettings::kEffectsVolume, 0);
  engine.tick();
  EXPECT_EQ(Mix_Volume(effects.channel_, -1), 0);
}

}  // namespace
