#pragma once
// Scripts for headless and scripted runs: one command a line, '#' starts a
// comment. The whole file is checked before the run starts, so a malformed
// line stops the run before anything happens.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace app {

struct ScriptCommand {
  int line = 0;
  std::string verb;               ///< "wait", "tap", "check", ...
  std::vector<std::string> args;  ///< words after the verb (a quoted text is one word)
  double number = 0;              ///< the numeric argument where there is one
  double number2 = 0;
};

struct Script {
  std::string fileName;
  std::vector<ScriptCommand> commands;
};

/// Parses `text`; on a bad line returns nullopt with `error` = "FILE:LINE: reason".
std::optional<Script> parseScript(const std::string& text, const std::string& fileName, std::string& error);

/// What a script needs from the program around the engine.
struct ScriptHooks {
  /// Runs one frame (tick and, when there is a display, render and present).
  std::function<void()> frame;
  /// Writes a screenshot; null when nothing renders.
  std::function<bool(const std::string& file, std::string& error)> screenshot;
  std::function<bool(bool on, std::string& error)> autopilot;
  std::function<bool(std::string& error)> alertOk;
  /// The game's selected level.
  std::function<int()> selectedLevel;
};

class ScriptRunner {
 public:
  ScriptRunner(eng::Engine& engine, ScriptHooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}
  /// Runs every command. Returns 0 when all checks passed, 1 when one failed, 2 when a
  /// command could not be carried out (message on stderr naming the line).
  int run(const Script& script);
  int failedChecks() const { return failed_; }

 private:
  bool execute(const Script& s, const ScriptCommand& c, std::string& error);
  void check(const std::string& what, bool ok);
  void runSeconds(double seconds);

  eng::Engine& engine_;
  ScriptHooks hooks_;
  int failed_ = 0;
};

}  // namespace app
