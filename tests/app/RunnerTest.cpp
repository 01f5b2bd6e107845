// The executable as scripts and users drive it: exit codes, messages and the trace.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `status` is the exit code, or -1 when the process did not exit normally, for instance when a
// signal ended it. `trace` holds one parsed object per line of the trace file.
struct RunResult {
  int status = -1;
  std::string output;  // stderr and stdout
  std::vector<nlohmann::json> trace;
};

// Runs the real executable as a child process, each test in a temporary folder of its own. run()
// writes the script and adds the usual options; runCommand() takes a complete command line, for
// tests that need other options or no trace.
class RunnerTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep tests that run at the same time out of each
  // other's folders.
  fs::path dir = fs::temp_directory_path() / ("sm-runner-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    std::error_code ec;
    // One test takes write access away from this entry, so it is given back before the clean-up.
    // The error-code overload keeps the call from throwing in tests that never create it.
    fs::permissions(dir / "locked", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }

  RunResult run(const std::string& script, const std::string& extraArgs = "") {
    // Repeated runs within a test share these paths. The script is rewritten each time, but the
    // data folder is not emptied in between.
    fs::path scriptPath = dir / "script.txt", tracePath = dir / "trace.jsonl";
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // child process reads it.
    std::ofstream(scriptPath) << script;
    std::string cmd = std::string(SM_GAME_EXE) + " --headless --quiet --script " + scriptPath.string() +
                      " --trace " + tracePath.string() + " --data-dir " + (dir / "data").string() + " " + extraArgs +
                      " 2>&1";
    return runCommand(cmd, tracePath);
  }
  RunResult runCommand(const std::string& cmd, const fs::path& tracePath = {}) {
    RunResult r;
    // popen reads standard output only; error messages arrive because the callers end their
    // command with 2>&1.
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
    int st = ::pclose(p);
    // pclose gives a wait status, not the exit code, so it has to be unpacked before it can be
    // compared with 0, 1 or 2.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // With the default empty path the stream fails to open and the trace stays empty. A line that
    // is not valid JSON makes parse throw, which fails the test.
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) r.trace.push_back(nlohmann::json::parse(line));
    return r;
  }
  static std::vector<std::string> scenes(const RunResult& r) {
    std::vector<std::string> out;
    for (auto& j : r.trace)
      if (j["type"] == "scene") out.push_back(j["loaded"]);
    return out;
  }
};

TEST_F(RunnerTest, SplashLoadsTheMenusAndChecksDecideTheExitStatus) {
  RunResult ok = run("wait 6\ncheck scene Menus\n");
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_EQ(scenes(ok), (std::vector<std::string>{"Splash", "Menus"}));
  for (auto& j : ok.trace) {
    ASSERT_TRUE(j.contains("frame") && j.contains("time") && j.contains("type")) << j.dump();
  }
  // The same wait with the wrong scene name: a check that does not hold must end in status 1.
  RunResult wrong = run("wait 6\ncheck scene Gameplay\n");
  EXPECT_EQ(wrong.status, 1) << wrong.output;
  // Turns true only if the trace holds this check with `ok` false, so a missing entry fails the
  // test as well.
  bool failedCheck = false;
  for (auto& j : wrong.trace)
    if (j["type"] == "check" && j["what"] == "scene Gameplay") failedCheck = j["ok"] == false;
  EXPECT_TRUE(failedCheck);
}

TEST_F(RunnerTest, BadInputStopsWithStatusTwoAndNamesTheFault) {
  struct Case {
    const char* what;
    std::string script, args, expected;
  };
  const Case cases[] = {
      {"unknown command", "wait 1\njump 3\n", "", "script.txt:2: unknown command 'jump'"},
      {"bad number", "wait soon\n", "", "script.txt:1: 'wait' needs a number of seconds from 0 to 3600"},
      {"unterminated text", "check text Title \"Hi\n", "", "script.txt:1: unterminated quoted text"},
      {"missing button", "wait 1\ntap NoSuchButton\n", "", "script.txt:2: no active button named 'NoSuchButton'"},
      {"missing object", "check active Nowhere\n", "", "script.txt:1: no object named 'Nowhere'"},
      {"screenshot headless", "screenshot x.png\n", "", "screenshot needs a window or --offscreen"},
      {"unknown option", "wait 1\n", "--fly", "unknown option --fly"},
      {"unknown scene", "wait 1\n", "--start-scene Moon", "unknown scene 'Moon'"},
  };
  // Status 2 sets refused input apart from a failed check, which gives 1.
  for (const Case& c : cases) {
    RunResult r = run(c.script, c.args);
    EXPECT_EQ(r.status, 2) << c.what << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.what << "\n" << r.output;
  }
}

TEST_F(RunnerTest, NumbersPastTheirIntAreMalformedLines) {
  const std::string hostile = std::string(SM_SOURCE_DIR) + "/tests/fixtures/hostile/";
  struct Case {
    std::string script, expected;
  };
  const Case cases[] = {
      {hostile + "script-int-cast-ub.script",
       "script-int-cast-ub.script:1: 'check pref' takes a key and a whole number"},
      {hostile + "script-fuzzer-found-int-cast.script",
       "script-fuzzer-found-int-cast.script:33: 'frames' needs a whole number from 0 to 2147483647"},
  };
  for (const Case& c : cases) {
    // The fixtures run from where they stand, so the message carries their own file names; run()
    // would write a script.txt instead.
    RunResult r = runCommand(std::string(SM_GAME_EXE) + " --headless --quiet --script " + c.script + " --data-dir " +
                             (dir / "data").string() + " 2>&1");
    EXPECT_EQ(r.status, 2) << c.script << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
  }
  // Whole numbers must fit a 32-bit int: 2147483648 is one past the largest and is refused, as is
  // 2.5 for its fraction. The expected texts may be just the start of a message, since they are
  // searched for in the output.
  const Case lines[] = {
      {"frames 3e9\n", "script.txt:1: 'frames' needs a whole number from 0 to 2147483647"},
      {"wait 1\nframes -1\n", "script.txt:2: 'frames' needs a whole number"},
      {"check level -1e12\n", "script.txt:1: 'check level' takes a whole number"},
      {"check level 2.5\n", "script.txt:1: 'check level' takes a whole number"},
      {"check pref kKEYISSOUNDMUTE 2147483648\n", "script.txt:1: 'check pref' takes a key and a whole number"},
      {"stick 0 1e300\n", "script.txt:1: 'stick' needs two numbers"},
      // A wait the virtual clock would take days of frames to run out.
      {"wait 1\nwait 1e9\n", "script.txt:2: 'wait' needs a number of seconds from 0 to 3600"},
      {"wait inf\n", "script.txt:1: 'wait' needs a number of seconds"},
      {"wait nan\n", "script.txt:1: 'wait' needs a number of seconds"},
      {"wait -0.5\n", "script.txt:1: 'wait' needs a number of seconds"},
  };
  for (const Case& c : lines) {
    RunResult r = run(c.script);
    EXPECT_EQ(r.status, 2) << c.script << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.script << r.output;
  }
  // The largest numbers that fit still run.
  RunResult fits = run("check pref kKEYISSOUNDMUTE -2147483648\ncheck level 2147483647\nframes 2\n");
  // Status 1 shows that the lines were accepted and a check did not hold; a malformed line would
  // have given 2.
  EXPECT_EQ(fits.status, 1) << fits.output;
}

TEST_F(RunnerTest, HostileCampusFilesStillPlay) {
  // A data folder like the game's own, with the hostile campus in place of its campus.
  const fs::path assets = dir / "assets";
  fs::create_directories(assets);
  // Links stand in for the real assets, so nothing large is copied and only campus.json differs.
  for (const auto& entry : fs::directory_iterator(fs::path(SM_SOURCE_DIR) / "assets"))
    if (entry.path().filename() != "campus.json") fs::create_symlink(entry.path(), assets / entry.path().filename());
  for (const char* file : {"campus-room-2e7m-navmesh-overflow-abort.json", "campus-groundHalf-1e9-navmesh-hang.json",
                           "campus-cutscene-seconds-1e10-ub.json"}) {
    // copy_file without options fails when the target exists, so the previous campus goes first.
    // On the first pass there is none, and remove simply returns false.
    fs::remove(assets / "campus.json");
    fs::copy_file(fs::path(SM_SOURCE_DIR) / "tests/fixtures/hostile" / file, assets / "campus.json");
    RunResult r = run("frames 10\ncheck scene Gameplay\nquit\n",
                      "--start-scene Gameplay --assets " + assets.string());
    EXPECT_EQ(r.status, 0) << file << "\n" << r.output;
    // Counts warnings whose text contains "used". At least one is required per file, so a value
    // clamped in silence fails the test.
    int clamped = 0;
    for (auto& j : r.trace)
      if (j["type"] == "log" && j["level"] == "warning" &&
          j["text"].get<std::string>().find("used") != std::string::npos)
        ++clamped;
    EXPECT_GE(clamped, 1) << file << ": the clamped value is reported\n" << r.output;
  }
}

TEST_F(RunnerTest, UnwritableDataFolderAndDamagedSettingsFile) {
  if (::geteuid() == 0) {
    // root writes anywhere: a file standing where the folder should be still cannot be used.
    std::ofstream(dir / "locked") << "not a folder";
  } else {
    fs::create_directories(dir / "locked");
    // Read and execute without write: the folder can be entered and listed, but nothing can be
    // created in it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  }
  std::ofstream(dir / "s.txt") << "wait 1\n";
  // Put together by hand because run() passes the "data" folder, and this case needs the locked
  // one.
  RunResult r = runCommand(std::string(SM_GAME_EXE) + " --headless --script " + (dir / "s.txt").string() +
                           " --data-dir " + (dir / "locked").string() + " 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find((dir / "locked").string()), std::string::npos) << r.output;

  fs::create_directories(dir / "data");
  // Planted in the folder that run() passes as --data-dir, before the program starts.
  std::ofstream(dir / "data" / "prefs") << "garbage\x01\n";
  // Damaged preferences must not stop the program: the key has to read as 0 and the run to end
  // with status 0.
  RunResult damaged = run("wait 1\ncheck pref kKEYMaxUnlockedLvl 0\n");
  EXPECT_EQ(damaged.status, 0) << damaged.output;
  int errors = 0;
  for (auto& j : damaged.trace)
    if (j["type"] == "log" && j["level"] == "error" &&
        j["text"].get<std::string>().find("damaged") != std::string::npos)
      ++errors;
  // Exactly one error: the damage is reported, but not over and over.
  EXPECT_EQ(errors, 1);
}

}  // namespace
