#pragma once
// Runs the game executable headless on a script, in a fresh data folder, and
// reads back its trace (JSON Lines) for the scenario tests.
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace scenario {

struct GameRun {
  int exitStatus = -1;
  std::string stderrText;
  std::vector<nlohmann::json> trace;
  std::string folder;

  /// Trace entries of `type`.
  std::vector<const nlohmann::json*> ofType(const std::string& type) const {
    std::vector<const nlohmann::json*> out;
    for (const auto& t : trace)
      if (t.value("type", "") == type) out.push_back(&t);
    return out;
  }
};

/// A loopback server that answers the game's connectivity probe ("/probe") and nothing else, so the
/// connection-lost alert stays away and no request leaves the machine.
class ProbeServer {
 public:
  ProbeServer() {
    server_.Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait in the backlog until the loop accepts them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~ProbeServer() {
    server_.stop();
    thread_.join();
  }
  ProbeServer(const ProbeServer&) = delete;
  ProbeServer& operator=(const ProbeServer&) = delete;
  /// "http://127.0.0.1:PORT/"
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

/// The executable under test: the build's, or $SM_SCENARIO_EXE (another build of the same game).
inline std::string gameExecutable() {
  const char* exe = std::getenv("SM_SCENARIO_EXE");
  return exe && *exe ? exe : SM_GAME_EXE;
}

/// Runs `argv` (no shell) and reads the trace it wrote to `tracePath`.
inline GameRun runProgram(std::vector<std::string> argv, const std::string& tracePath) {
  GameRun run;
  const std::string errPath = tracePath + ".stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (FILE* err = std::fopen(errPath.c_str(), "w")) ::dup2(::fileno(err), 2);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_discarded()) run.trace.push_back(std::move(j));
  }
  std::ifstream err(errPath);
  run.stderrText.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

/// Writes `script` into a new temporary folder, runs the game on it with a data folder of its own
/// (holding `storedSettings` as "key=value" lines, when given) and any `extraArgs`, and returns
/// its exit status and trace. Nothing goes through a shell.
inline GameRun runGame(const std::string& name, const std::string& script, const std::string& storedSettings = "",
                       const std::vector<std::string>& extraArgs = {}) {
  namespace fs = std::filesystem;
  GameRun run;
  std::string templ = (fs::temp_directory_path() / ("sm-scenario-" + name + "-XXXXXX")).string();
  if (!::mkdtemp(templ.data())) return run;
  run.folder = templ;
  const std::string scriptPath = templ + "/run.script", tracePath = templ + "/trace.jsonl",
                    dataDir = templ + "/data";
  std::ofstream(scriptPath) << script;
  if (!storedSettings.empty()) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir + "/prefs") << "prefs 1\n" << storedSettings;
  }
  ProbeServer probe;
  std::vector<std::string> argv = {gameExecutable(), "--headless",       "--quiet",         "--script",
                                   scriptPath,       "--trace",          tracePath,         "--data-dir",
                                   dataDir,          "--publisher-base", probe.base(),      "--probe",
                                   probe.base() + "probe"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  GameRun done = runProgram(argv, tracePath);
  done.folder = run.folder;
  return done;
}

/// Plays the recording `file` headless (`--replay`) and returns its exit status and trace, written
/// beside the file.
inline GameRun replayRun(const std::string& file, const std::vector<std::string>& extraArgs = {}) {
  const std::string tracePath = file + ".replay.jsonl";
  std::vector<std::string> argv = {gameExecutable(), "--headless", "--quiet", "--replay", file, "--trace", tracePath};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  GameRun run = runProgram(argv, tracePath);
  run.folder = std::filesystem::path(file).parent_path().string();
  return run;
}

}  // namespace scenario
