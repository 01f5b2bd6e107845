// The input tape: a run recorded on uneven frame times plays back exactly on any clock, live
// input is shut out while it plays, and its file refuses anything damaged without crashing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TapeFile.h"

using namespace eng;

namespace {

// Frames of uneven length, as a window gives them.
class JitterClock final : public Clock {
 public:
  explicit JitterClock(uint32_t seed) : state_(seed) {}
  double now() override { return now_; }
  void tick() override {
    state_ = state_ * 1664525u + 1013904223u;
    now_ += 0.008 + 0.03 * double(state_ >> 8) / double(1u << 24);
  }

 private:
  uint32_t state_;
  double now_ = 0;
};

// A little simulation that reads everything a run reads: scaled and real time, an axis, a button,
// a real-time wait, and it changes the time scale.
struct Walker : Component {
  std::ostringstream* log = nullptr;
  float x = 0, v = 0;
  int jumps = 0, beats = 0;
  void start() override { startCoroutine(beat()); }
  Task beat() {
    for (;;) {
      co_await WaitForSecondsRealtime(0.25);
      ++beats;
    }
  }
  void fixedUpdate() override {
    v += (engine().input().getAxis("Horizontal") * 4 - v) * 0.2f;
    x += v * engine().time().deltaTime;
  }
  void update() override {
    if (engine().input().getButtonDown("Cancel")) {
      ++jumps;
      engine().setTimeScale(engine().timeScale() > 0.9f ? 0.5f : 1.0f);
    }
    *log << engine().time().frameCount << ' ' << x << ' ' << jumps << ' ' << beats << ' '
         << engine().time().realtimeSinceStartup << '\n';
  }
};

Recording recordRun(std::ostringstream& log) {
  Engine e(std::make_unique<JitterClock>(7));
  e.runFrames(5);  // the run starts some frames in, as a level does after the menus
  Walker* w = nullptr;
  e.buildObjects([&](Engine& en) {
    w = &en.createObject("Walker").addComponent<Walker>();
    w->log = &log;
  });
  e.tick();
  TapeHeader header;
  header.level = 0;
  e.startRecording(header);
  for (int f = 0; f < 240; ++f) {
    if (f == 10) e.input().setAxis("Horizontal", InputSource::Keyboard, 1);
    if (f == 70) e.input().pressButton("Cancel");
    if (f == 90) e.input().setAxis("Horizontal", InputSource::Keyboard, -0.5f);
    if (f == 150) e.input().pressButton("Cancel");
    if (f == 200) e.input().setAxis("Horizontal", InputSource::Keyboard, 0);
    e.tick();
  }
  return e.tape().finishRecording();
}

TEST(InputTape, ARunOnUnevenFramesPlaysBackExactlyOnAnotherClock) {
  std::ostringstream recorded;
  const Recording r = recordRun(recorded);
  ASSERT_EQ(r.frames.size(), 241u);  // the frame it started in, and every one after

  // Through the file and back, then on a clock of other frame times, with a key held live.
  std::string error;
  std::optional<Recording> read = decodeRecording(encodeRecording(r), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, r);
  std::ostringstream played;
  Engine e(std::make_unique<JitterClock>(99));
  e.buildObjects([&](Engine& en) { en.createObject("Walker").addComponent<Walker>().log = &played; });
  e.playRecording(std::move(*read));
  e.input().setAxis("Horizontal", InputSource::Keyboard, -1);  // refused: the recording plays
  while (!e.tape().played()) e.tick();

  // The frames before the recording started are not in it; from its first frame on, every line
  // (frame, position, presses, real-time beats, real time) is the same.
  std::string line;
  std::vector<std::string> a, b;
  std::istringstream ra(recorded.str()), rb(played.str());
  while (std::getline(ra, line)) a.push_back(line);
  while (std::getline(rb, line)) b.push_back(line);
  ASSERT_GE(a.size(), b.size());
  ASSERT_EQ(b.size(), 241u);
  EXPECT_EQ(std::vector<std::string>(a.end() - long(b.size()), a.end()), b);
  EXPECT_NE(a.back(), a[a.size() - 100]) << "the walker moved";
}

TEST(InputTape, MarksThatDisagreeTellTheFrameTheRunWentAnotherWay) {
  InputTape tape;
  double s = 0.016, t = 0;
  tape.beginFrame(s, t);
  TapeHeader header;
  header.level = 0;
  tape.startRecording(header, {});
  for (int f = 0; f < 10; ++f) {
    tape.mark({0, float(f), 0, 0});
    s = 0.016;
    tape.beginFrame(s, t);
  }
  Recording r = tape.finishRecording();
  InputTape player;
  player.play(r);
  for (int f = 0; f < 10; ++f) {
    player.beginFrame(s, t);
    EXPECT_EQ(player.mark({0, f == 6 ? 5.5f : float(f), 0, 0}), f != 6);
  }
  EXPECT_EQ(player.divergedAt(), 6);
}

TEST(TapeFile, EveryCutOrDamageIsRefusedWithAReason) {
  std::ostringstream log;
  Recording r = recordRun(log);
  r.header.build = "1.2.3";
  r.header.level = 4;
  r.header.outcome = "complete";
  r.header.prefs = {{"kKEYMaxUnlockedLvl", 5}};
  r.marks = {{3, 1, 0, 2, 90, 0.5f, 0.1f, 0}, {9, 1.5f, 0, 2.5f, 91, 0.6f, 0.2f, 1}};
  const std::string bytes = encodeRecording(r);
  std::string error;
  ASSERT_TRUE(decodeRecording(bytes, error)) << error;
  // An uneven frame costs its seconds and a flags byte; the real time follows from them.
  EXPECT_LT(bytes.size(), r.frames.size() * 9 + 300) << "frames cost more than they need";
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    error.clear();
    EXPECT_FALSE(decodeRecording(std::string_view(bytes).substr(0, cut), error)) << "cut at " << cut;
    EXPECT_FALSE(error.empty());
  }
  for (size_t at = 0; at < bytes.size(); at += 7) {
    std::string damaged = bytes;
    damaged[at] = char(damaged[at] ^ 0x5a);
    error.clear();
    EXPECT_FALSE(decodeRecording(damaged, error)) << "byte " << at;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(decodeRecording(std::string(kMaxTapeFileBytes + 1, 'x'), error));
  EXPECT_FALSE(readRecording("/dev/zero", error));
  EXPECT_EQ(error, "not a regular file");
  EXPECT_FALSE(readRecording("/tmp", error));
}

}  // namespace
