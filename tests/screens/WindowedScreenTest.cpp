// The real game in a real window, on a virtual X server (xvfb-run): the windowed path
// (X11 video driver, GLX context, frame cap, window events) draws the same main menu.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/screens/GameProcess.h"
#include "tests/screens/Picture.h"
#include "tests/screens/ProbeServer.h"
#include "tests/screens/ScreenChecks.h"

namespace screens {
namespace {

TEST(WindowedScreens, MainMenuUnderAVirtualXServerIsDrawnAndTakesTaps) {
  const std::string xvfbRun = findOnPath("xvfb-run");
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb; ./setup installs it)";

  ProbeServer probe;

  GameRun run;
  run.parent = SM_SCREENS_OUT;
  run.name = "windowed";
  // A screen larger than the window, so nothing clips it; -a picks a free display number.
  run.wrapper = {xvfbRun, "-a", "-s", "-screen 0 1600x900x24"};
  run.options = probe.options();
  run.options.insert(run.options.end(), {"--start-scene", "Menus"});
  run.script =
      "wait 1.5\n"
      "check scene Menus\n"
      "screenshot {dir}/main-menu.png\n"
      "tap PlayBtn\n"
      "frames 2\n"
      "check active LevelSelection\n"
      "quit\n";
  GameRunResult result = runGame(run);
  probe.stop();

  if (result.noDisplay() && gpuTestsDisabled()) GTEST_SKIP() << "SM_NO_GPU_TESTS=1: " << result.errors;
  ASSERT_EQ(result.exitStatus, 0) << "the windowed game stopped or its checks failed (files in " << result.folder
                                  << ")\n" << result.summary();

  const std::string shot = result.folder + "/main-menu.png";
  SCOPED_TRACE(shot);
  std::string error;
  std::optional<Picture> p = Picture::load(shot, error);
  ASSERT_TRUE(p) << error;
  ASSERT_EQ(p->width(), kShotWidth);
  ASSERT_EQ(p->height(), kShotHeight);
  expectMainMenu(*p);
  if (!HasFailure()) keepAs(result.folder, std::string(SM_SCREENS_OUT) + "/windowed");
}

}  // namespace
}  // namespace screens
