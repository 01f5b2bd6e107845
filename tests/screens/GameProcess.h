#pragma once
// Runs the game executable as its own process on a script, in a new work folder of its
// own (runs at the same time never share one), with stderr kept in a file so a failed
// run can say why.
#include <string>
#include <utility>
#include <vector>

namespace screens {

struct GameRunResult {
  /// The run's folder: script, trace, data folder, stderr, screenshots.
  std::string folder;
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

/// In `script`, `files` and `environment`, "{dir}" stands for the run's folder.
struct GameRun {
  /// The run's folder is made below `parent` (created if needed), named `name`-XXXXXX.
  std::string parent;
  std::string name;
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

/// Makes the run's folder, writes the script and files into it and runs the game. No shell.
GameRunResult runGame(const GameRun& run);

/// Moves a passed run's folder to `stable`, replacing what was there, so the latest
/// pictures are always in one place.
void keepAs(const std::string& folder, const std::string& stable);

/// The path of `program` found on PATH, empty when there is none.
std::string findOnPath(const std::string& program);

/// True when SM_NO_GPU_TESTS=1: machines without a usable GL driver skip rendering tests.
bool gpuTestsDisabled();

}  // namespace screens
