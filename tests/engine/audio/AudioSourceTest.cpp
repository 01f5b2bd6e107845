// Sources on the virtual clock: timing, restarts, loops, one-shots, lifecycle
// and the "sound" trace, with no sound device involved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"

using namespace eng;

namespace {

/// A clip of `seconds` of a quiet tone.
AudioClipPtr toneClip(std::string name, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  // The samples are all one constant, which is enough here because headless sources are timed by
  // the clip's length and nothing is mixed.
  clip->samples.assign(size_t(seconds * AudioClip::kSampleRate), 1000);
  return clip;
}

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log().setEcho(false);
    // Keeps only the trace's sound lines, so the size of sounds is the number of starts traced so
    // far.
    engine.trace().setListener([this](const std::string& line) {
      if (line.find("\"type\":\"sound\"") != std::string::npos) sounds.push_back(line);
    });
    engine.addSystem(std::make_unique<AudioSystem>(engine, /*headless=*/true));
    engine.tick();
  }
  AudioSource& makeSource(const char* name = "Speaker") {
    // The parent puts the source at "Room/<name>", the path that the trace and the warnings are
    // expected to show.
    Object& parent = engine.createObject("Room");
    return engine.createObject(name, &parent).addComponent<AudioSource>();
  }

  Engine engine;  // virtual clock, 1/60 s a frame
  std::vector<std::string> sounds;
  AudioClipPtr half = toneClip("Half", 0.5f);  // 30 frames
};

TEST_F(AudioSourceTest, PlaysForTheClipLengthOnRealTime) {
  AudioSource& s = makeSource();
  s.clip = half;
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  engine.setTimeScale(0);  // sounds keep going while the game is paused
  engine.runFrames(12);
  EXPECT_NEAR(s.time(), 0.2f, 1e-4);
  // 12 + 17 = 29 frames, one short of the clip's 30, and two more make 31. Staying a frame clear
  // of the exact end keeps rounding from deciding the result.
  engine.runFrames(17);
  EXPECT_TRUE(s.isPlaying());
  engine.runFrames(2);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioSourceTest, PlayRestartsFromTheBeginningAndStopEndsIt) {
  AudioSource& s = makeSource();
  s.clip = half;
  s.play();
  engine.runFrames(20);
  s.play();
  EXPECT_EQ(s.time(), 0) << "a second play restarts";
  engine.runFrames(20);
  EXPECT_TRUE(s.isPlaying()) << "40 frames after the first start, but only 20 after the restart";
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWraps) {
  AudioSource& s = makeSource();
  s.clip = half;
  s.loop = true;
  s.play();
  engine.runFrames(75);  // 1.25 s: two passes and a quarter
  EXPECT_TRUE(s.isPlaying());
  // The position wraps within the clip: 1.25 s less two passes of 0.5 s leaves 0.25 s.
  EXPECT_NEAR(s.time(), 0.25f, 1e-3);
  s.loop = false;  // read at the next play, as the mixer's loop count is
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, OneShotsSoundOverTheClipAndStopCutsThemToo) {
  AudioSource& s = makeSource();
  s.clip = half;
  s.playOneShot(toneClip("Blip", 0.1f));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.time(), 0) << "a one-shot is not the source's clip";
  // The blip lasts 6 frames, so it is over after 7.
  engine.runFrames(7);
  EXPECT_FALSE(s.isPlaying());

  s.play();
  s.playOneShot(toneClip("Long", 2.0f));
  // One second in, the half-second clip has ended and the two-second one-shot has a second left.
  engine.runFrames(60);
  EXPECT_TRUE(s.isPlaying()) << "the clip ended but the one-shot still sounds";
  s.stop();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, EachStartIsTracedWithSourcePathAndClip) {
  AudioSource& s = makeSource();
  s.clip = half;
  s.play();
  s.play();
  s.playOneShot(toneClip("Blip", 0.1f));
  s.stop();
  // A restart is traced as a start of its own, so two plays and a one-shot make three lines, and
  // stop adds none.
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_NE(sounds[0].find(R"("source":"Room/Speaker","clip":"Half","played":true)"), std::string::npos)
      << sounds[0];
  EXPECT_NE(sounds[2].find(R"("clip":"Blip")"), std::string::npos) << sounds[2];
}

TEST_F(AudioSourceTest, MissingClipWarnsAndPlaysNothing) {
  std::vector<std::string> logs;
  // Unlike the listener from SetUp this one keeps every line, so the count of two below also
  // proves that neither call traced a sound.
  engine.trace().setListener([&](const std::string& line) { logs.push_back(line); });
  AudioSource& s = makeSource();
  s.play();
  s.playOneShot(nullptr);
  EXPECT_FALSE(s.isPlaying());
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_NE(logs[0].find("\"level\":\"warning\""), std::string::npos);
  EXPECT_NE(logs[0].find("Room/Speaker"), std::string::npos) << "the warning names the object";
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStops) {
  AudioSource& a = makeSource("A");
  a.clip = half;
  a.loop = true;
  a.play();
  // Source A is stopped through its object and B through the component itself; both routes must
  // silence it.
  a.object().setActive(false);
  EXPECT_FALSE(a.isPlaying());

  AudioSource& b = makeSource("B");
  b.clip = half;
  b.play();
  b.setEnabled(false);
  EXPECT_FALSE(b.isPlaying());
  b.play();  // nothing would stop it again
  // One-shots are refused while disabled just as play is, and neither attempt leaves a line in the
  // trace.
  b.playOneShot(half);
  EXPECT_FALSE(b.isPlaying());
  EXPECT_EQ(sounds.size(), 2u) << "only the two starts while enabled";
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenEnabledBySceneLoadAndAgainOnReactivation) {
  AudioSource* source = nullptr;
  AudioClipPtr clip = half;
  engine.registerScene("Hall", [&](Engine& e) {
    source = &e.createObject("Jukebox").addComponent<AudioSource>();
    source->clip = clip;
    // Set after addComponent has returned, so the automatic start cannot happen while the
    // component is being added; it has to wait until the scene is built.
    source->playOnAwake = true;
  });
  engine.loadSceneByName("Hall");
  engine.tick();
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->isPlaying());
  source->object().setActive(false);
  // Reactivation counts as another awakening and starts the clip afresh, which gives the second
  // traced line.
  source->object().setActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(sounds.size(), 2u);
}

}  // namespace
