// The graphics quality a player chose is the one the next start runs at: chosen
// in the settings, the program quits, and the next run starts at that level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/net/TestServer.h"
#include "tests/game/ui/menus/RunProgram.h"

namespace {

namespace fs = std::filesystem;

using menustest::runProgram;

/// The quality levels the run set, in order, from its trace.
std::vector<int> qualityLevels(const fs::path& trace) {
  std::vector<int> levels;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.value("type", "") == "quality") levels.push_back(j.value("level", -1));
  }
  return levels;
}

TEST(QualityRestart, TheStoredChoiceIsTheEngineLevelAfterARestart) {
#ifndef SM_PROGRAM_PATH
  GTEST_SKIP() << "the program is not part of this build";
#else
  nettest::TestServer probe;
  probe.http().Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  probe.start();
  const fs::path work = fs::temp_directory_path() / ("sm-quality-restart-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  auto run = [&](const std::string& name, const std::string& script) {
    std::ofstream(work / (name + ".script")) << script;
    int status = runProgram({SM_PROGRAM_PATH, "--headless", "--quiet", "--script", (work / (name + ".script")).string(),
                             "--trace", (work / (name + ".jsonl")).string(), "--data-dir", (work / "data").string(),
                             "--probe", probe.url("/probe")});
    EXPECT_EQ(status, 0) << name << ": see " << work;
    return qualityLevels(work / (name + ".jsonl"));
  };

  // The test ads close by themselves at once, so nothing covers the settings.
  std::ofstream(work / "mediation.json") << R"({"consent": "accept", "autoCloseSeconds": 0.1, "loadDelaySeconds": 0.1})";
  ::setenv("SM_MEDIATION_SETTINGS", (work / "mediation.json").c_str(), 1);
  // Chosen as a player does: the menus, the settings, Low.
  run("choose", "wait 5.5\ntap SettingsBtn\nwait 1\ntap LowQualityBtn\ncheck pref QualityLevel 1\nquit\n");
  std::vector<int> next = run("restart", "frames 2\nquit\n");
  ASSERT_FALSE(next.empty()) << "the restart set no quality";
  EXPECT_EQ(next.front(), 0) << "stored Low is the engine's level 0 from the start";

  // Stored values written directly: 3 is level 2; anything else leaves the default alone.
  const struct {
    const char* stored;
    std::optional<int> level;
  } cases[] = {{"3", 2}, {"1", 0}, {"2", std::nullopt}, {"0", std::nullopt}, {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    std::ofstream prefs(work / "data" / "prefs", std::ios::trunc);
    prefs << "prefs 1\n";
    if (c.stored) prefs << "QualityLevel=" << c.stored << "\n";
    prefs.close();
    std::vector<int> levels = run(std::string("stored-") + (c.stored ? c.stored : "none"), "frames 2\nquit\n");
    if (c.level) {
      ASSERT_FALSE(levels.empty()) << (c.stored ? c.stored : "none");
      EXPECT_EQ(levels.front(), *c.level) << c.stored;
    } else {
      EXPECT_TRUE(levels.empty()) << (c.stored ? c.stored : "none") << ": the default stands";
    }
  }
  probe.stop();
  ::unsetenv("SM_MEDIATION_SETTINGS");
  if (!HasFailure()) fs::remove_all(work);
#endif
}

}  // namespace
