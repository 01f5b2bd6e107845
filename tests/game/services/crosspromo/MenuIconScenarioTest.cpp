// The main menu's promotion icon through the real executable and the local publisher
// server: run by CTest's "crosspromo_menu_icon_scenario", which names both programs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "tests/tools/ServerProcess.h"

namespace {

namespace fs = std::filesystem;

/// The sample publisher tree's Group1 games other than this one, in catalogue order.
const std::vector<std::string> kSampleGames = {"com.zk.busdriver", "com.zk.cityambulance", "com.zk.farmtractor",
                                               "com.zk.policechase"};

// Runs a program and waits for it to end. argv[0] must be a path, since execv does not search
// PATH. Returns the exit code, 127 if the program could not be started, or -1 if a signal ended
// it, so a crash never looks like success.
int runToEnd(const std::vector<std::string>& argv) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one JSON value per line. A missing file gives an empty list, while a malformed line throws
// and so fails the test.
std::vector<nlohmann::json> readTrace(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(CrossPromoScenario, MainMenuIconCyclesThroughTheSampleGamesAndOpensTheirStorePages) {
  const char* app = std::getenv("SM_APP");
  const char* publisher = std::getenv("SM_PUBLISHER_SERVER");
  const char* script = std::getenv("SM_SCRIPT");
  const char* work = std::getenv("SM_WORK_DIR");
  if (!app || !publisher || !script || !work) GTEST_SKIP() << "run through ctest -R crosspromo_menu_icon_scenario";

  const fs::path dir = work;
  // Deletes the whole working directory, so SM_WORK_DIR must name one that holds nothing else. A
  // trace or saved data from an earlier run could otherwise affect this one.
  fs::remove_all(dir);
  fs::create_directories(dir);
  tooltest::ServerProcess server;
  // Port 0 leaves the choice of a free port to the system, so the address has to be read from the
  // line the server prints.
  ASSERT_TRUE(server.start({publisher, "--port", "0"}));
  std::smatch m;
  const std::string banner = server.readLine(10);
  ASSERT_TRUE(std::regex_search(banner, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) << banner;
  // The whole match, including its final slash, which is why "probe" can be appended directly
  // below.
  const std::string base = m[0];

  const fs::path trace = dir / "trace.jsonl";
  const int status = runToEnd({app, "--headless", "--quiet", "--script", script, "--trace",
                               trace.string(), "--data-dir", (dir / "data").string(), "--publisher-base", base,
                               "--probe", base + "probe"});
  server.stop();
  EXPECT_EQ(status, 0) << "a check failed or a command could not run; see " << trace;

  // Stays negative if the list never arrives, which is checked before the time is used.
  double listTime = -1;
  std::vector<std::string> iconsRequested, opened, reported;
  std::vector<double> openedAt;
  for (const auto& t : readTrace(trace)) {
    if (t["type"] == "log") {
      const std::string text = t["text"];
      const std::string start = "ZKLogsManager: CrossPromotionServerController: icon Loading start For Package .... ";
      if (text.rfind(start, 0) == 0) iconsRequested.push_back(text.substr(start.size()));
      if (text == "ZKLogsManager: CrossPromoClientController: onCrossPromoIconLoaded") listTime = t["time"];
    } else if (t["type"] == "url") {
      opened.push_back(t["opened"]);
      openedAt.push_back(t["time"]);
    } else if (t["type"] == "analytics") {
      const std::string e = t["event"];
      if (e.rfind("cp_icon_clk_", 0) == 0) reported.push_back(e);
    }
  }
  EXPECT_EQ(iconsRequested, kSampleGames);
  ASSERT_GE(listTime, 0) << "no icon list reached the controller";
  // Five taps on four games, so the last one proves the wrap back to the first. Stopping here also
  // protects the opened[0] and openedAt[0] reads below.
  ASSERT_EQ(opened.size(), 5u);

  // The game on the button at each tap follows from the time the list arrived: one step
  // per 5 seconds. Taps near a step (frame timing) may see either neighbour.
  size_t first = 0;
  // If no address matches, first stays 0 and the comparison for tap 1 below fails.
  for (size_t i = 0; i < kSampleGames.size(); ++i)
    if (opened[0] == "https://store.example/store/apps/details?id=" + kSampleGames[i]) first = i;
  // For example, a list at 2 s and a tap at 14 s give 2.4 steps: index 2, com.zk.farmtractor, with
  // phase 0.4.
  const double steps = (openedAt[0] - listTime) / 5.0;
  const double phase = steps - std::floor(steps);
  // Skips the check within a tenth of a step, half a second, of a change.
  if (phase > 0.1 && phase < 0.9) {
    EXPECT_EQ(first, size_t(std::floor(steps)) % kSampleGames.size());
  }
  for (size_t k = 0; k < opened.size(); ++k) {
    // Each tap is expected one game after the last, so the script has to space its taps one
    // rotation step apart.
    const std::string& game = kSampleGames[(first + k) % kSampleGames.size()];
    EXPECT_EQ(opened[k], "https://store.example/store/apps/details?id=" + game) << "tap " << k + 1;
    // Avoids reading past the end when reports are missing; the size comparison after the loop
    // still catches that.
    if (k < reported.size()) {
      EXPECT_EQ(reported[k], "cp_icon_clk_" + game);
    }
  }
  EXPECT_EQ(reported.size(), opened.size());
}

}  // namespace
