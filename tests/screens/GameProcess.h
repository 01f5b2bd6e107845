#pragma once
// Runs the game executable as its own process on a script, in a work folder of its
// own, with stderr kept in a file so a failed run can say why.
#include <string>
#include <utility>
#include <vector>

namespace screens {

struct GameRunResult {
  /// Exit status, or -1 when the process could not start or did not exit normally.
  int exitStatus = -1;
  /// Everything the process wrote on stderr.
  std::string errors;
  /// The `what` of every failed script check in the trace.
  std::vector<std::string> failedChecks;
  /// True when the program said it could not open a display (no usable GL driver).
  bool noDisplay() const { return errors.find("cannot open a display") != std::string::npos; }
  /// The failed checks, one a line, then stderr: what a failed test should print.
  std::string summary() const;
};

struct GameRun {
  /// Folder for the script, the trace, the data folder, stderr and the screenshots.
  std::string folder;
  std::string script;
  /// Further files to write into the folder before the run: name, contents.
  std::vector<std::pair<std::string, std::string>> files;
  /// Options after the executable's path (--offscreen, --probe, ...); --script, --trace,
  /// --data-dir and --quiet are added.
  std::vector<std::string> options;
  /// NAME=VALUE pairs set for the process on top of this process's environment.
  std::vector<std::string> environment;
  /// Programs and options the game runs under ("xvfb-run", "-a", ...), empty for none.
  std::vector<std::string> wrapper;
};

/// Writes the script and files into `run.folder` (created, emptied first) and runs the game. No shell.
GameRunResult runGame(const GameRun& run);

/// The path of `program` found on PATH, empty when there is none.
std::string findOnPath(const std::string& program);

/// True when SM_NO_GPU_TESTS=1: machines without a usable GL driver skip rendering tests.
bool gpuTestsDisabled();

}  // namespace screens
