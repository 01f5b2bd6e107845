// The campus drawn on an OpenGL ES 3.0 context looks as it does on desktop OpenGL 3.3 core: the
// game runs in a window on a virtual X server (xvfb-run picks a free display) three times, on
// the core profile, with --gles, and on a driver that offers no core profile (where it must
// fall back to ES by itself), and the pictures of the level's first seconds are compared.
// Mesa is held to ES 3.0 exactly, so nothing only a later ES has can slip in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/screens/GameProcess.h"
#include "tests/screens/Picture.h"
#include "tests/screens/ProbeServer.h"
#include "tests/screens/ScreenChecks.h"

namespace screens {
namespace {

// What the log's display line says of the run's context ("Display: x11 / OpenGL ES 3.0 ...").
std::string displayLine(const std::string& folder) {
  std::ifstream in(folder + "/trace.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object() || j.value("type", "") != "log" || j.value("level", "") != "info") continue;
    const std::string text = j.value("text", "");
    if (text.starts_with("Display: ")) return text;
  }
  return {};
}

struct Difference {
  double meanChannel = 0;    // mean over 16 x 16 blocks of the largest channel difference of their means
  double blocksOff = 0;      // share of blocks whose means differ by more than kBlockTolerance
};
constexpr int kBlock = 16, kBlockTolerance = 24;

// Block means, not pixels: people walk on the wall clock, so a few blocks may hold a limb in
// one picture and not in the other; a missing shadow, a wrong colour or a blank pass moves many.
Difference compare(const Picture& a, const Picture& b) {
  Difference d;
  int blocks = 0;
  for (int y = 0; y + kBlock <= a.height(); y += kBlock)
    for (int x = 0; x + kBlock <= a.width(); x += kBlock) {
      const PixelRect r{x, y, kBlock, kBlock};
      const Rgb p = a.mean(r), q = b.mean(r);
      const int off = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
      d.meanChannel += off;
      d.blocksOff += off > kBlockTolerance;
      ++blocks;
    }
  d.meanChannel /= std::max(1, blocks);
  d.blocksOff /= std::max(1, blocks);
  return d;
}

TEST(GlesScreens, TheCampusOnOpenGlEsLooksAsOnTheCoreProfile) {
  const std::string xvfbRun = findOnPath("xvfb-run");
  if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb; ./setup installs it)";

  ProbeServer probe;

  const struct {
    const char* name;
    std::vector<std::string> options, environment;
    const char* context;  // how the display line names the context
  } runs[] = {
      {"core", {}, {}, "OpenGL 4."},
      {"gles", {"--gles"}, {"MESA_GLES_VERSION_OVERRIDE=3.0"}, "OpenGL ES 3.0"},
      // A driver without the core profile: the game asks for it, is refused, and takes ES.
      {"no-core", {}, {"MESA_GL_VERSION_OVERRIDE=3.0", "MESA_GLES_VERSION_OVERRIDE=3.0"}, "OpenGL ES 3.0"},
  };
  std::optional<Picture> core;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    GameRun run;
    run.parent = SM_SCREENS_OUT;
    run.name = std::string("gles-") + r.name;
    run.wrapper = {xvfbRun, "-a", "-s", "-screen 0 1600x900x24"};
    run.options = probe.options();
    // A loaded machine would lower one window's resolution and not the other's.
    run.options.insert(run.options.end(), {"--start-scene", "Gameplay", "--fixed-resolution"});
    run.options.insert(run.options.end(), r.options.begin(), r.options.end());
    run.environment = r.environment;
    run.script =
        "until active ObjectiveOkBtn 240\n"
        "tap ObjectiveOkBtn\n"
        "until active MainUI 60\n"
        "wait 1\n"
        "screenshot {dir}/play.png\n"
        "quit\n";
    GameRunResult result = runGame(run);
    if (result.noDisplay() && gpuTestsDisabled()) GTEST_SKIP() << "SM_NO_GPU_TESTS=1: " << result.errors;
    ASSERT_EQ(result.exitStatus, 0) << "the game stopped or its checks failed (files in " << result.folder << ")\n"
                                    << result.summary();
    const std::string display = displayLine(result.folder);
    EXPECT_NE(display.find(std::string(" / ") + r.context), std::string::npos) << display;

    std::string error;
    std::optional<Picture> p = Picture::load(result.folder + "/play.png", error);
    ASSERT_TRUE(p) << error;
    ASSERT_EQ(p->width(), kShotWidth);
    ASSERT_EQ(p->height(), kShotHeight);
    if (!core) {
      // The reference must be the campus in play, or matching it would prove nothing.
      expectPlay(*p);
      core = std::move(p);
    } else {
      const Difference d = compare(*core, *p);
      EXPECT_LT(d.meanChannel, 4.0) << "the picture differs from the core profile's (files in " << result.folder << ")";
      EXPECT_LT(d.blocksOff, 0.05) << "blocks unlike the core profile's (files in " << result.folder << ")";
      std::printf("%s against core: mean block difference %.2f, blocks off %.4f\n", r.name, d.meanChannel, d.blocksOff);
    }
    if (!HasFailure()) keepAs(result.folder, std::string(SM_SCREENS_OUT) + "/gles-" + r.name);
  }
  probe.stop();
}

}  // namespace
}  // namespace screens
