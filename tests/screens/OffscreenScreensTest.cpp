// The real game, off-screen (SDL's offscreen driver through EGL, no X server), walked
// from the splash into play by a script that screenshots each screen on the way. The
// connectivity probe answers on 127.0.0.1, so no connection-lost alert covers the
// screens; the test ads accept consent and close themselves, as they do headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/screens/GameProcess.h"
#include "tests/screens/Picture.h"
#include "tests/screens/ProbeServer.h"
#include "tests/screens/ScreenChecks.h"

namespace screens {
namespace {

namespace fs = std::filesystem;

TEST(OffscreenScreens, SplashMenusCarouselObjectiveAndPlayAreDrawn) {
  ProbeServer probe;

  GameRun run;
  run.parent = SM_SCREENS_OUT;
  run.name = "offscreen";
  const std::string shot = "{dir}/";
  run.files = {{"mediation.json", R"({"consent": "accept", "autoCloseSeconds": 0.5, "loadDelaySeconds": 0.5})"}};
  run.environment = {"SM_MEDIATION_SETTINGS={dir}/mediation.json"};
  run.options = probe.options();
  run.options.push_back("--offscreen");
  // Waits are real time off-screen, and a sanitizer build draws a frame in a fraction of a
  // second at best and bakes a scene's lighting for many: each step waits for the screen it
  // needs (a minute or two at most) rather than for a time guessed on a fast build. The short
  // waits left let panels finish easing in.
  run.script =
      "until active LoadingIcon 60\n"
      "screenshot " + shot + "splash.png\n"
      "until scene Menus 120\n"
      "wait 1\n"
      "screenshot " + shot + "main-menu.png\n"
      "tap PlayBtn\n"
      "until active Level1 60\n"
      "wait 1.5\n"
      "screenshot " + shot + "level-carousel.png\n"
      "tap Level1\n"
      "until scene Gameplay 120\n"
      // The objective types at 0.05 s a character, but at most one a frame.
      "until active ObjectiveOkBtn 240\n"
      "screenshot " + shot + "objective.png\n"
      "tap ObjectiveOkBtn\n"
      "stick 0 1\n"
      "wait 1\n"
      "check active MainUI\n"
      "screenshot " + shot + "play.png\n"
      "quit\n";
  GameRunResult result = runGame(run);
  probe.stop();

  if (result.noDisplay() && gpuTestsDisabled()) GTEST_SKIP() << "SM_NO_GPU_TESTS=1: " << result.errors;
  ASSERT_EQ(result.exitStatus, 0) << "the game stopped or its checks failed (files in " << result.folder << ")"
                                  << "\n" << result.summary();
  const std::string folder = result.folder + "/";

  const struct {
    const char* file;
    std::function<void(const Picture&)> expect;
  } screens[] = {
      {"splash.png", expectSplash},       {"main-menu.png", expectMainMenu}, {"level-carousel.png", expectLevelCarousel},
      {"objective.png", expectObjectiveDialog}, {"play.png", expectPlay},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(folder + s.file);
    std::string error;
    std::optional<Picture> p = Picture::load(folder + s.file, error);
    ASSERT_TRUE(p) << error;
    ASSERT_EQ(p->width(), kShotWidth);
    ASSERT_EQ(p->height(), kShotHeight);
    s.expect(*p);
  }
  // The latest pictures stay in the build tree to be looked at; a failed run keeps its own folder.
  if (!HasFailure()) keepAs(result.folder, std::string(SM_SCREENS_OUT) + "/offscreen");
}

}  // namespace
}  // namespace screens
