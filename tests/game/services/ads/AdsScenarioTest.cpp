// Plays menus -> level 1 -> completion through the real program, headless, from a
// fresh data folder, against a local publisher server (so the house interstitial
// has its pictures), once with every SDK interstitial filled and once with none.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tools/ServerProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(SM_PROGRAM_PATH) && defined(SM_PUBLISHER_SERVER_EXE)

const fs::path kHere = fs::path(SM_SOURCE_DIR) / "tests/game/services/ads/scenario";

int runProgram(const std::vector<std::string>& args, const std::string& extraEnv) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SM_MEDIATION_SETTINGS=", 22) != 0) envp.push_back(*e);
  envp.push_back(const_cast<char*>(extraEnv.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Outcome {
  int status = -1;
  std::vector<std::string> shown;     // SDK interstitial placements, in order
  std::vector<std::string> house;     // house interstitial impressions, in order
  std::vector<std::string> failures;  // failed checks and script errors (a missing autopilot among them)
  /// The house interstitial had its list before the first interstitial request.
  bool houseReadyInTime = false;
  std::string tracePath;
  fs::path work;
};

// Removes a run's folder when the test ends without a failure; a failing one keeps its trace.
struct KeepOnFailure {
  fs::path work;
  ~KeepOnFailure() {
    if (!work.empty() && !::testing::Test::HasFailure()) fs::remove_all(work);
  }
};

Outcome play(const std::string& script, const std::string& settings) {
  Outcome out;
  tooltest::ServerProcess server;
  if (!server.start({SM_PUBLISHER_SERVER_EXE, "--port", "0"})) return out;
  std::string line = server.readLine(10);
  const std::string prefix = "publisher-server listening on ";
  if (line.rfind(prefix, 0) != 0) return out;
  std::string base = line.substr(prefix.size());

  fs::path work = fs::temp_directory_path() / ("sm-ads-scenario-" + std::to_string(::getpid()) + "-" + script);
  out.work = work;
  fs::remove_all(work);
  fs::create_directories(work);
  out.tracePath = (work / "trace.jsonl").string();
  out.status = runProgram({SM_PROGRAM_PATH, "--headless", "--quiet", "--script", (kHere / script).string(), "--trace",
                           out.tracePath, "--data-dir", (work / "data").string(), "--probe", base + "probe",
                           "--publisher-base", base},
                          "SM_MEDIATION_SETTINGS=" + (kHere / settings).string());
  server.stop();
  std::ifstream in(out.tracePath);
  bool houseLoaded = false, requested = false;
  for (std::string l; std::getline(in, l);) {
    auto j = nlohmann::json::parse(l, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) continue;
    std::string type = j.value("type", "");
    if (type == "log") {
      std::string text = j.value("text", "");
      if (text.ends_with("CrossPromotionServerController__onInterstitialLoaded()")) houseLoaded = true;
      if (text == "[Mediation] Interstitial ad requested" && !requested) {
        requested = true;
        out.houseReadyInTime = houseLoaded;
      }
    }
    if (type == "ad" && j.value("op", "") == "show_interstitial") out.shown.push_back(j.value("placement", ""));
    if (type == "analytics" && j.value("event", "").starts_with("cp_inter_Impr_")) out.house.push_back(j.value("event", ""));
    if (type == "check" && !j.value("ok", true)) out.failures.push_back(j.value("what", ""));
    if (type == "script") out.failures.push_back(j.value("error", ""));
  }
  return out;
}

TEST(AdsScenario, FilledInterstitialsAtTheMainMenuLevelStartAndLevelComplete) {
  Outcome o = play("ads-fill-100.script", "fill-100.json");
  KeepOnFailure cleanup{o.work};
  ASSERT_NE(o.status, -1) << "the publisher server or the program did not start";
  EXPECT_TRUE(o.failures.empty()) << o.failures.front() << "; see " << o.tracePath;
  EXPECT_TRUE(o.house.empty()) << "a filled SDK never falls back";
  ASSERT_GE(o.shown.size(), 2u) << o.tracePath;
  EXPECT_EQ(o.shown[0], "MainMenu");
  EXPECT_EQ(o.shown[1], "Level_Start");
  EXPECT_EQ(o.status, 0) << o.tracePath;
  EXPECT_EQ(o.shown, (std::vector<std::string>{"MainMenu", "Level_Start", "Level_Complete"}));
}

TEST(AdsScenario, WithNoFillTheHouseInterstitialServesEveryRequest) {
  // The house interstitial's pictures arrive in wall-clock time while the run's clock is
  // virtual; a run in which they came too late says nothing about the ads and is played again.
  Outcome o;
  for (int attempt = 0; attempt < 3; ++attempt) {
    o = play("ads-fill-0.script", "fill-0.json");
    if (o.status == -1 || o.houseReadyInTime) break;
  }
  KeepOnFailure cleanup{o.work};
  ASSERT_NE(o.status, -1) << "the publisher server or the program did not start";
  ASSERT_TRUE(o.houseReadyInTime) << "the house interstitial never loaded before the main menu's request; see " << o.tracePath;
  EXPECT_TRUE(o.failures.empty()) << o.failures.front() << "; see " << o.tracePath;
  EXPECT_TRUE(o.shown.empty()) << "nothing was ever cached";
  ASSERT_GE(o.house.size(), 2u) << o.tracePath;
  EXPECT_EQ(o.status, 0) << o.tracePath;
  EXPECT_EQ(o.house.size(), 3u) << "main menu, level start, level complete";
}

#else

TEST(AdsScenario, NeedsTheProgramAndThePublisherServer) { GTEST_SKIP() << "the program is not part of this build"; }

#endif

}  // namespace
