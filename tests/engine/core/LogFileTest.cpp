/*
 * Runs the log file against a temporary folder and judges it by the text left on disk. The fixture
 * creates the folder before a test and deletes it afterwards; in between, a test opens a log
 * there, writes lines and reads the file back. Several tests read while the log object is still
 * open, so lines must reach the file without waiting for it to close. The crash test writes from a
 * child process that dies, and the parent then reads what it left.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/LogFile.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a check that some text is absent proves
// little unless another check finds text that is present.
std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Process id and test name together give each test its own folder, even when several run at once.
struct LogFileTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("logfile-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path current() const { return dir / LogFile::kFileName; }
};

}  // namespace

TEST_F(LogFileTest, EachRunStartsAFreshFileAndKeepsTheFourRunsBeforeNewestFirst) {
  // The log is destroyed at the end of each round, so one round stands for one run of the program.
  for (int run = 1; run <= 7; ++run) {
    LogFile log;
    std::string error;
    ASSERT_TRUE(log.open(dir.string(), error)) << error;
    log.write("info", "run " + std::to_string(run));
  }
  EXPECT_NE(readAll(current()).find("[info] run 7\n"), std::string::npos);
  EXPECT_EQ(readAll(current()).find("run 6"), std::string::npos);
  // Suffix n holds run 7 - n: .1 is run 6, .2 is run 5.
  for (int n = 1; n <= LogFile::kEarlierLogs; ++n)
    EXPECT_NE(readAll(fs::path(current()).concat("." + std::to_string(n))).find("[info] run " + std::to_string(7 - n) + "\n"),
              std::string::npos)
        << ".log." << n;
  EXPECT_FALSE(fs::exists(fs::path(current()).concat("." + std::to_string(LogFile::kEarlierLogs + 1))));
}

TEST_F(LogFileTest, StopsAtItsSizeCapWithOneMarkerLine) {
  LogFile log(1000);
  std::string error;
  ASSERT_TRUE(log.open(dir.string(), error)) << error;
  // These lines come to at least 3090 bytes, about three times the cap.
  for (int i = 0; i < 200; ++i) log.write("info", "line " + std::to_string(i));
  const std::string text = readAll(current());
  // The extra 200 bytes leave room for the marker line.
  EXPECT_LE(text.size(), 1000u + 200u);
  EXPECT_NE(text.find("[info] line 0\n"), std::string::npos);
  EXPECT_EQ(text.find("line 199"), std::string::npos);
  const auto marker = text.find("[log cut:");
  ASSERT_NE(marker, std::string::npos);
  EXPECT_EQ(text.find("[log cut:", marker + 1), std::string::npos);
}

TEST_F(LogFileTest, AnUnwritableFolderIsAnErrorNamingTheFile) {
  LogFile log;
  std::string error;
  // Neither folder exists, so open() must fail rather than create them.
  EXPECT_FALSE(log.open((dir / "missing" / "folder").string(), error));
  EXPECT_NE(error.find("school-missions.log"), std::string::npos) << error;
  log.write("info", "goes nowhere");  // no file: no crash
}

#if !defined(__SANITIZE_ADDRESS__)
// A frame of its own, so the report has a function of this file to name.
[[gnu::noinline]] void crashInAFunctionOfThisTest() {
  ::raise(SIGSEGV);
  asm volatile("");  // keeps the call from being the function's last, tail-called step
}

TEST_F(LogFileTest, ACrashAppendsItsSignalAndABacktraceWithFunctionsAndLinesAfterTheLastLine) {
  // The block runs in a child process. Exit code 3 marks a failed open and fails the check, which
  // accepts only death by SIGSEGV with the message on stderr; the handler must therefore still let
  // the signal end the process.
  EXPECT_EXIT(
      {
        LogFile log;
        std::string error;
        if (!log.open(dir.string(), error)) std::_Exit(3);
        log.reportFatalSignals();
        log.write("info", "the last line before the crash");
        crashInAFunctionOfThisTest();
      },
      ::testing::KilledBySignal(SIGSEGV), "stopped on SIGSEGV");
  const std::string text = readAll(current());
  const auto last = text.find("the last line before the crash");
  const auto report = text.find("School Missions stopped on SIGSEGV");
  ASSERT_NE(last, std::string::npos);
  ASSERT_NE(report, std::string::npos);
  EXPECT_LT(last, report);
  EXPECT_NE(text.find("Backtrace:", report), std::string::npos);
  // This test is built with debug symbols: the crashing function is named, with its file and line.
  const auto named = text.find("crashInAFunctionOfThisTest() at ", report);
  // Each search starts from the previous find, so the order within the report is checked too.
  ASSERT_NE(named, std::string::npos) << text;
  EXPECT_NE(text.find("LogFileTest.cpp:", named), std::string::npos) << text;
  EXPECT_NE(text.find("end of report", named), std::string::npos);
}
#endif
