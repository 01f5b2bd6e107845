// The sound manager as the scenes use it: one manager for the run, music on its
// looping source, one effect at a time, and the mute switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "game/core/BgMusic.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSoundManager.h"
#include "game/core/GameSounds.h"

namespace {

using SoundName = GTSoundManager::SoundName;

/// The menus scene's start code.
struct PlaysMenuMusicOnStart : eng::Component {
  // Goes through the shared instance rather than a manager of its own scene, so on a second menus
  // load the request reaches the manager that survived and restarts its music.
  void start() override {
    if (auto* s = GTSoundManager::instance_.get()) s->PlayMusic(SoundName::MMMUSIC);
  }
};

// Runs the manager on a headless audio system and records what it does from the engine's trace.
// Each traced sound line stands for one playback that began, so the size of the sounds list is the
// number of requests that were really played. The two scenes differ in what they build: Menus
// makes a manager and asks for music, Gameplay makes neither, so a manager found there has been
// carried over.
class GTSoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The instance is class-wide and outlasts a single test. Clearing it lets the first manager
    // built here count as the first of the run.
    GTSoundManager::instance_.reset();
    engine.log().setEcho(false);
    // Set before any scene is loaded, so the counts include the very first playback. The lines are
    // JSON text and are sorted by the type or level field they contain.
    engine.trace().setListener([this](const std::string& line) {
      if (line.find("\"type\":\"sound\"") != std::string::npos) sounds.push_back(line);
      if (line.find("\"level\":\"warning\"") != std::string::npos) warnings.push_back(line);
    });
    engine.addSystem(std::make_unique<eng::AudioSystem>(engine, /*headless=*/true));
    engine.registerScene("Menus", [](eng::Engine& e) {
      buildSoundManager(e);
      e.createObject("MenusManager").addComponent<PlaysMenuMusicOnStart>();
    });
    engine.registerScene("Gameplay", [](eng::Engine& e) { e.createObject("Level"); });
  }
  /// A scene holding only the manager, run until the manager has had its first run.
  GTSoundManager& loadManagerOnly() {
    engine.registerScene("Bare", [](eng::Engine& e) { buildSoundManager(e); });
    engine.loadSceneByName("Bare");
    engine.tick();
    GTSoundManager* m = GTSoundManager::instance_.get();
    EXPECT_TRUE(m);
    return *m;
  }
  eng::AudioSource& music(GTSoundManager& m) { return *m._audioSource; }
  eng::AudioSource& effects(GTSoundManager& m) { return *m.effectsSource(); }

  eng::Engine engine;
  std::vector<std::string> sounds, warnings;
};

TEST_F(GTSoundManagerTest, SecondMenusLoadKeepsTheFirstManagerAndRestartsMenuMusic) {
  engine.loadSceneByName("Menus");
  engine.tick();
  GTSoundManager* first = GTSoundManager::instance_.get();
  ASSERT_TRUE(first);
  EXPECT_TRUE(music(*first).isPlaying());
  EXPECT_EQ(music(*first).clip, gameSounds().menuMusic);

  // 120 frames at 60 a second are 2 s of playback, the position expected after the next load.
  engine.runFrames(120);
  engine.loadSceneByName("Gameplay");
  engine.tick();
  EXPECT_TRUE(music(*first).isPlaying()) << "music carries on across a scene load";
  EXPECT_NEAR(music(*first).time(), 2.0f, 0.05f);

  engine.loadSceneByName("Menus");
  engine.tick();
  engine.tick();  // the copy's destruction is applied at the end of its first frame
  const auto managers = engine.findObjectsOfType<GTSoundManager>(/*includeInactive=*/true);
  ASSERT_EQ(managers.size(), 1u);
  // A count of one is not enough: the survivor must be the old manager, since the new copy would
  // have lost the playing music and its position.
  EXPECT_EQ(managers[0], first);
  EXPECT_EQ(GTSoundManager::instance_.get(), first);
  EXPECT_EQ(engine.findObjectsOfType<eng::AudioSource>(true).size(), 2u) << "the copy took its sources with it";
  EXPECT_LT(music(*first).time(), 0.05f) << "menu music restarted from its beginning";
  // One playback from each menus load; the gameplay load in between adds none.
  ASSERT_EQ(sounds.size(), 2u);
  for (const auto& line : sounds)
    EXPECT_NE(line.find(R"("source":"SoundManager/Music","clip":"MMMusic")"), std::string::npos) << line;
}

TEST_F(GTSoundManagerTest, EachNameGoesToItsSourceWithItsLoopFlag) {
  GTSoundManager& m = loadManagerOnly();
  struct Case {
    SoundName name;
    eng::AudioClipPtr clip;
    bool onMusicSource;
  };
  // The clip pointers are taken from the manager itself, so the checks below compare identity, not
  // just equal names.
  const Case cases[] = {{SoundName::MMMUSIC, m.MMMusic, true},
                        {SoundName::GPMusic, m.GPMusic, true},
                        {SoundName::BTNClickSFX, m.BTNClickSFX, false},
                        {SoundName::GameOverSFX, m.GameOverSFX, false},
                        {SoundName::GameCmpltSFX, m.GameCmpltSFX, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip->name);
    m.PlayMusic(c.name);
    eng::AudioSource& used = c.onMusicSource ? music(m) : effects(m);
    eng::AudioSource& other = c.onMusicSource ? effects(m) : music(m);
    EXPECT_EQ(used.clip, c.clip);
    // Looping goes with the source: both music pieces loop, the three effects play once.
    EXPECT_EQ(used.loop, c.onMusicSource);
    EXPECT_TRUE(used.isPlaying());
    EXPECT_EQ(used.time(), 0);
    // The other source may still hold a clip from an earlier case, so it is only required not to
    // hold this one.
    EXPECT_NE(other.clip, c.clip);
    EXPECT_NE(sounds.back().find("\"clip\":\"" + c.clip->name + "\""), std::string::npos);
  }
  EXPECT_EQ(sounds.size(), 5u);
}

TEST_F(GTSoundManagerTest, RepeatedRequestsRestartMusicAndCutOffTheLastEffect) {
  GTSoundManager& m = loadManagerOnly();
  m.PlayMusic(SoundName::GPMusic);
  // 90 frames move the music to about 1.5 s, so a time of zero after the repeat can only come from
  // a restart.
  engine.runFrames(90);
  m.PlayMusic(SoundName::GPMusic);
  EXPECT_EQ(music(m).time(), 0) << "the same piece starts again";

  m.PlayMusic(SoundName::GameCmpltSFX);
  // Three frames are 0.05 s, so the level-complete effect is still sounding when the click is
  // requested.
  engine.runFrames(3);
  m.PlayMusic(SoundName::BTNClickSFX);
  EXPECT_EQ(effects(m).playingClip(), m.BTNClickSFX) << "the new effect replaced the one still sounding";
  // One frame moves the click off zero; without it the restart could not be told from a click that
  // simply went on.
  engine.runFrames(1);
  m.PlayMusic(SoundName::BTNClickSFX);
  EXPECT_EQ(effects(m).time(), 0) << "a second click restarts on the effects source";
  EXPECT_TRUE(music(m).isPlaying()) << "effects leave the music alone";
  // Two music requests and three effect requests: a restart of the same clip is traced as a new
  // playback.
  EXPECT_EQ(sounds.size(), 5u);
}

TEST_F(GTSoundManagerTest, MuteSwitchesStopPlaybackButStillSetClipAndLoop) {
  GTSoundManager& m = loadManagerOnly();
  // The switch is read when a piece is requested, so it has to be stored before the call.
  engine.prefs().setInt(GTConstants::kKEYISMUSICMUTE, 1);
  m.PlayMusic(SoundName::GPMusic);  // level start with music off
  EXPECT_EQ(music(m).clip, m.GPMusic);
  EXPECT_TRUE(music(m).loop);
  EXPECT_FALSE(music(m).isPlaying());
  m.PlayMusic(SoundName::GameCmpltSFX);
  EXPECT_TRUE(effects(m).isPlaying()) << "effects have their own switch";
  m.PlayMusic(SoundName::GameOverSFX);
  EXPECT_EQ(effects(m).playingClip(), m.GameOverSFX);

  engine.prefs().setInt(GTConstants::kKEYISMUSICMUTE, 0);
  engine.prefs().setInt(GTConstants::kKEYISSOUNDMUTE, 1);
  // Ends the game-over effect first, so the silence checked below does not depend on what a muted
  // request does to an effect already playing.
  m.StopSound();
  m.PlayMusic(SoundName::BTNClickSFX);
  EXPECT_EQ(effects(m).clip, m.BTNClickSFX);
  EXPECT_FALSE(effects(m).isPlaying());
  m.PlayMusic(SoundName::MMMUSIC);
  EXPECT_TRUE(music(m).isPlaying());
  // The three are the level-complete effect, the game-over effect and the menu music; the muted
  // gameplay music and the muted click add no line.
  EXPECT_EQ(sounds.size(), 3u) << "muted requests are not traced as played";
}

TEST_F(GTSoundManagerTest, OutOfRangeNamesChangeNothing) {
  GTSoundManager& m = loadManagerOnly();
  m.PlayMusic(SoundName::MMMUSIC);
  // The cast forces values outside the five names through the enum type, one below the range and
  // two above it.
  for (int bad : {-1, 5, 100}) m.PlayMusic(SoundName(bad));
  EXPECT_EQ(music(m).clip, m.MMMusic);
  // Still empty, so no bad value fell through to an effect; the single traced sound is the menu
  // music from before the loop.
  EXPECT_EQ(effects(m).clip, nullptr);
  EXPECT_EQ(sounds.size(), 1u);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(GTSoundManagerTest, StopsAndVolumeControlsActOnTheirOwnSource) {
  GTSoundManager& m = loadManagerOnly();
  m.PlayMusic(SoundName::MMMUSIC);
  m.PlayMusic(SoundName::GameOverSFX);
  m.StopSound();
  EXPECT_FALSE(effects(m).isPlaying());
  EXPECT_TRUE(music(m).isPlaying());

  // Sits on an object of its own and holds no reference to the manager; it reaches the music
  // source through the shared instance.
  BgMusic& bg = engine.createObject("Dialog").addComponent<BgMusic>();
  bg.lowBgMusic();
  EXPECT_FLOAT_EQ(music(m).volume, 0.1f);
  // Lowering the music for a dialog must leave effects at full volume.
  EXPECT_FLOAT_EQ(effects(m).volume, 1.0f);
  bg.highBgMusic();
  EXPECT_FLOAT_EQ(music(m).volume, 1.0f);

  m.StopMusic();
  EXPECT_FALSE(music(m).isPlaying());
}

TEST_F(GTSoundManagerTest, WithoutAManagerCallersAndBgMusicDoNothing) {
  // No scene has been loaded, so the instance is still empty from the set-up. The call must
  // neither fail nor create a manager.
  BgMusic& bg = engine.createObject("Dialog").addComponent<BgMusic>();
  bg.lowBgMusic();
  EXPECT_FALSE(GTSoundManager::instance_);
  EXPECT_TRUE(sounds.empty());
}

TEST(GameSoundsTest, ClipsAreNamedAndSizedForTheirUse) {
  const GameSounds& s = gameSounds();
  EXPECT_EQ(&s, &gameSounds()) << "made once for the run";
  // These names are what the trace prints for a playback, so renaming a clip also changes the
  // lines the tests above search for.
  const std::pair<eng::AudioClipPtr, const char*> named[] = {
      {s.menuMusic, "MMMusic"},         {s.gameplayMusic, "GPMusic"}, {s.buttonClick, "BTNClickSFX"},
      {s.gameOver, "GameOverSFX"},      {s.levelComplete, "GameCmpltSFX"}, {s.typing, "TypingSFX"}};
  for (const auto& [clip, name] : named) {
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, name);
    EXPECT_FALSE(clip->samples.empty());
  }
  for (const auto& loop : {s.menuMusic, s.gameplayMusic}) {
    EXPECT_NEAR(loop->lengthSeconds(), 8.0f, 0.01f);
    // Ends meet at silence, so the loop point does not click.
    EXPECT_LT(std::abs(int(loop->samples.front())), 200);
    EXPECT_LT(std::abs(int(loop->samples.back())), 200);
  }
  EXPECT_LT(s.typing->lengthSeconds(), 0.05f) << "one key click per typed character must not overlap the next";
}

}  // namespace
