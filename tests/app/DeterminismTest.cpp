// A recording replays exactly only if the run reads time and chance through the engine alone:
// the frame times come through the input tape, and every random draw of the simulation is seeded
// from its data. This reads the sources for anything that takes the wall clock or an unseeded
// random source, outside the few places that serve the world around a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Allowed {
  const char* path;  // a file, or a folder ending in '/'
  const char* why;
};

const Allowed kAllowed[] = {
    {"engine/core/Time.h", "the wall clock itself, read by the engine once a frame through the input tape"},
    {"engine/core/LogFile.cpp", "the log's time stamps"},
    {"engine/net/", "time-outs and decode budgets of requests, which arrive when they arrive and move no run"},
    {"engine/render/", "the picture: pass timing and resolution, nothing the simulation reads"},
    {"game/core/GameSounds.cpp", "how long the music took to render, for the log"},
    {"game/services/", "the service layer (remote configuration, ads, promotions) is the world around a run"},
    {"sdk/analytics/", "event time stamps and the install's identity"},
};

const std::regex kOutsideTimeOrChance(
    R"(steady_clock::now|system_clock::now|high_resolution_clock|random_device|[^A-Za-z_.]rand\s*\(|srand\s*\(|)"
    R"(\btime\s*\(\s*(nullptr|NULL|0)\s*\)|clock_gettime|gettimeofday|getrandom|arc4random)");

bool allowed(const std::string& rel) {
  for (const Allowed& a : kAllowed) {
    const std::string p = a.path;
    if (p.ends_with('/') ? rel.starts_with(p) : rel == p) return true;
  }
  return false;
}

TEST(Determinism, TheSimulationReadsNoWallClockAndNoUnseededRandomSource) {
  const fs::path root = SM_SOURCE_DIR;
  std::vector<std::string> found;
  size_t files = 0;
  for (const char* top : {"engine", "sdk", "game"}) {
    for (const auto& e : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      const std::string rel = fs::relative(e.path(), root).string();
      if (allowed(rel)) continue;
      std::ifstream in(e.path());
      int n = 0;
      for (std::string line; std::getline(in, line);) {
        ++n;
        const std::string code = line.substr(0, line.find("//"));
        if (std::regex_search(code, kOutsideTimeOrChance)) found.push_back(rel + ":" + std::to_string(n) + ": " + line);
      }
    }
  }
  EXPECT_GT(files, 100u) << "the sources were not found under " << root;
  for (const std::string& f : found)
    ADD_FAILURE() << "reads the wall clock or an unseeded random source, so a replay would go another way "
                     "(take time from eng::Time, seed random draws from data):\n  "
                  << f;
}

// The pattern itself: what it must catch and what it must let be.
TEST(Determinism, ThePatternCatchesClocksAndChanceAndNothingElse) {
  for (const char* bad : {"auto t = std::chrono::steady_clock::now();", "std::random_device rd;", "int r = rand() % 6;",
                          "srand(42);", "time(nullptr)", "::clock_gettime(CLOCK_MONOTONIC, &ts);"})
    EXPECT_TRUE(std::regex_search(std::string(bad), kOutsideTimeOrChance)) << bad;
  for (const char* fine : {"engine().time().realtimeSinceStartup", "std::mt19937 rng(seed);", "operand(x)",
                           "brand(3)", "float deltaTime = 0;", "x.rand(3)"})
    EXPECT_FALSE(std::regex_search(std::string(fine), kOutsideTimeOrChance)) << fine;
}

}  // namespace
