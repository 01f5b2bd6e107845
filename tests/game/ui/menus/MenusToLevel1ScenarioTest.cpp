// Runs examples/menus-to-level1.script through the real program, headless, from a
// fresh data folder, with a loopback connectivity probe so no alert gets in the way,
// and reads the trace it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/engine/net/TestServer.h"
#include "tests/game/ui/menus/RunProgram.h"

namespace {

namespace fs = std::filesystem;

using menustest::runProgram;

// Measures the delay in the program's own trace times, from the click on Level1 to the first
// Gameplay load. A build without the program skips the test.
TEST(MenusToLevel1Scenario, SplashMenusAndGameplayLoadInOrderWithGameplayFourSecondsAfterTheChoice) {
#ifndef SM_PROGRAM_PATH
  GTEST_SKIP() << "the program is not part of this build";
#else
  nettest::TestServer probe;
  probe.http().Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  probe.start();

  // The process id keeps test runs going on at the same time out of each other's folder. Ids get
  // reused, so a leftover folder is removed first to start from fresh data.
  fs::path work = fs::temp_directory_path() / ("sm-menus-to-level1-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::path trace = work / "trace.jsonl";
  int status = runProgram({SM_PROGRAM_PATH, "--headless", "--quiet", "--script",
                           std::string(SM_SOURCE_DIR) + "/examples/menus-to-level1.script", "--trace", trace.string(),
                           "--data-dir", (work / "data").string(), "--probe", probe.url("/probe")});
  probe.stop();
  ASSERT_EQ(status, 0) << "the script's checks failed or it stopped; see " << trace;

  std::vector<std::string> scenes;
  double tapTime = -1, gameplayTime = -1;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    // Parsing without exceptions turns a malformed line into a value that is not an object, which
    // the next line skips.
    auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) continue;
    std::string type = j.value("type", "");
    if (type == "scene") {
      scenes.push_back(j.value("loaded", ""));
      // Only the first Gameplay load counts; -1 means none seen yet.
      if (scenes.back() == "Gameplay" && gameplayTime < 0) gameplayTime = j.value("time", -1.0);
    } else if (type == "click" && j.value("button", "").ends_with("/Level1")) {
      // The slash and the ending matter: "/Level1" does not match Level10 to Level19.
      tapTime = j.value("time", -1.0);
    }
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "Menus", "Gameplay"}));
  ASSERT_GE(tapTime, 0) << "no click on Level1 in the trace";
  ASSERT_GE(gameplayTime, 0) << "no Gameplay load in the trace";
  // A tap at 10.00 s passes with a load at 14.05 s and fails at 14.10 s.
  EXPECT_NEAR(gameplayTime - tapTime, 4.0, 0.07);
  // Not reached when an ASSERT fails, so the trace named in the message above is still there to
  // read.
  fs::remove_all(work);
#endif
}

}  // namespace
