// Play on a slow machine drops to the light picture once, and only on the evidence of play
// itself: fed frame clocks, no timing of this test's own frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/ui/menus/GTSettings.h"
#include "game/ui/menus/PlayQuality.h"

namespace {

/// A stretch of frames: `seconds` of them at `fps`, played or held (paused, a dialog up).
struct Stretch {
  double seconds;
  double fps;
  bool inPlay = true;
};

struct PlayRun {
  std::vector<double> drops;  // the times at which the guard lowered the quality
  int finalQuality;
};

PlayRun play(const std::vector<Stretch>& stretches, bool playerChoseHigh = false, bool resolutionAtLowest = true) {
  PlayQualityGuard guard;
  PlayRun run{{}, 2};
  double now = 0;
  guard.frame(now, true, run.finalQuality, playerChoseHigh);
  for (const Stretch& s : stretches) {
    const int frames = int(s.seconds * s.fps + 0.5);
    for (int i = 0; i < frames; ++i) {
      now += 1.0 / s.fps;
      if (guard.frame(now, s.inPlay, run.finalQuality, playerChoseHigh, resolutionAtLowest)) {
        run.drops.push_back(now);
        run.finalQuality = 0;
      }
    }
  }
  return run;
}

TEST(PlayQuality, DropsOnlyWhenPlayItselfStaysSlow) {
  struct Case {
    std::string name;
    std::vector<Stretch> stretches;
    bool chosenHigh;
    int expectedDrops;
    bool resolutionAtLowest = true;
  };
  const std::vector<Case> cases = {
      {"slow play", {{20, 16}}, false, 1},
      {"just under 30", {{20, 28}}, false, 1},
      {"fast play", {{60, 60}}, false, 0},
      {"just over 30", {{60, 32}}, false, 0},
      // A level loading: one 2 s frame among quick ones, at the start and again later.
      {"one long hitch", {{0.5, 60}, {2, 0.5}, {10, 60}, {2, 0.5}, {10, 60}}, false, 0},
      {"the player chose High", {{30, 10}}, true, 0},
      // The renderer can still lower the 3D view's resolution: features stay.
      {"slow, with resolution to spare", {{30, 16}}, false, 0, false},
      // Minutes in the pause menu at 5 fps, then smooth play: the pause is not measured.
      {"slow while paused", {{1, 60}, {120, 5, false}, {30, 60}}, false, 0},
      // A long pause between two short stretches of fast play is not one slow frame.
      {"a pause between frames", {{1, 60}, {300, 1.0 / 300, false}, {10, 60}}, false, 0},
  };
  for (const Case& c : cases) {
    PlayRun run = play(c.stretches, c.chosenHigh, c.resolutionAtLowest);
    EXPECT_EQ(int(run.drops.size()), c.expectedDrops) << c.name;
    EXPECT_EQ(run.finalQuality, c.expectedDrops ? 0 : 2) << c.name;
  }
}

TEST(PlayQuality, SlowPlayDropsWithinAFewSecondsOfPlayAndNotBeforeItResumes) {
  // The objective dialog is up for 10 s of slow frames, then play is slow too.
  PlayRun run = play({{10, 16, false}, {20, 16}});
  ASSERT_EQ(run.drops.size(), 1u);
  EXPECT_GT(run.drops[0], 10 + PlayQualityGuard::kWindowSeconds - 0.1);
  EXPECT_LT(run.drops[0], 10 + 2 * PlayQualityGuard::kWindowSeconds);
}

TEST(PlayQuality, FrameRateWatchJudgesTheTypicalFrameOfEachWindow) {
  FrameRateWatch watch(2.0, 30);
  double now = 0;
  bool slow = watch.frame(now);
  for (int i = 0; i < 40; ++i) slow = watch.frame(now += 1.0 / 20) || slow;
  EXPECT_TRUE(slow);
  EXPECT_NEAR(watch.lastFps(), 20, 0.5);
  slow = false;
  for (int i = 0; i < 200; ++i) slow = watch.frame(now += 1.0 / 50) || slow;
  EXPECT_FALSE(slow) << "a window is judged on its own frames only";
  EXPECT_NEAR(watch.lastFps(), 50, 0.5);
}

// The scene's component on a 10 fps engine: it judges only drawn play, and leaves a player's High.
TEST(PlayQuality, TheSceneComponentActsOnlyOnDrawnPlay) {
  struct Case {
    std::string name;
    bool headless, displayShown, paused, chosenHigh;
    int expectedQuality;
    bool resolutionAtLowest = true;
  };
  const std::vector<Case> cases = {
      {"drawn play", false, true, false, false, 0},
      {"drawn play at a resolution that can still go down", false, true, false, false, 2, false},
      // Benchmarks and render tests never set a window up, so their runs stay headless.
      {"headless", true, true, false, false, 2},
      {"objective or end dialog up", false, false, false, false, 2},
      {"paused", false, true, true, false, 2},
      {"the player chose High", false, true, false, true, 2},
  };
  for (const Case& c : cases) {
    eng::Engine engine(std::make_unique<eng::VirtualClock>(0.1));
    engine.app().setHeadless(c.headless);
    if (c.chosenHigh) engine.prefs().setInt("QualityLevel", GTSettings::kHighStoredQuality);
    eng::Object& display = engine.createObject("MainUI");
    display.setActive(c.displayShown);
    engine.app().setRenderScale(c.resolutionAtLowest ? 0.6f : 0.8f, c.resolutionAtLowest);
    auto& quality = engine.createObject("PlayQuality").addComponent<GTPlayQuality>();
    quality.playDisplay = display;
    std::vector<std::string> notices;
    quality.notify = [&](const std::string& text) { notices.push_back(text); };
    if (c.paused) engine.setTimeScale(0);
    engine.runFor(10);
    EXPECT_EQ(engine.app().qualityLevel(), c.expectedQuality) << c.name;
    // Never silently: the player is told when the picture changes in play.
    EXPECT_EQ(notices.size(), c.expectedQuality == 0 ? 1u : 0u) << c.name;
  }
}

}  // namespace
