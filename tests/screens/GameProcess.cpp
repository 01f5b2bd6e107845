/*
 * Starts a program as a child process on a script and gathers what it leaves behind: exit status,
 * stderr and the failed checks of its trace. The steps of runGame build on each other: the folder
 * must have its final name before "{dir}" can be filled in, and the child must have ended before
 * its stderr and trace are read. When the folder or the process cannot be made, the reason goes
 * into `errors` and exitStatus stays -1. The folder is left on disk for the caller, who can pass
 * it to keepAs.
 */
#include "tests/screens/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

extern char** environ;

namespace screens {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string withFolder(std::string text, const std::string& folder) {
  // The search resumes after the inserted path, so a path that itself contained "{dir}" is not
  // expanded again without end.
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + folder.size()))
    text.replace(at, 5, folder);
  return text;
}

}  // namespace

GameRunResult runGame(const GameRun& run) {
  GameRunResult result;
  std::error_code ec;
  fs::create_directories(run.parent, ec);
  std::string templ = (fs::path(run.parent) / (run.name + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so from here on `templ` is the real path.
  if (!::mkdtemp(templ.data())) {
    result.errors = "cannot make a folder below " + run.parent + ": " + std::strerror(errno);
    return result;
  }
  result.folder = templ;
  const fs::path folder = templ;
  const fs::path script = folder / "run.script", trace = folder / "trace.jsonl", errors = folder / "stderr.txt";
  // The temporary stream closes at the end of the statement, so the script is on disk before the
  // child starts.
  std::ofstream(script) << withFolder(run.script, templ);
  for (const auto& [name, contents] : run.files) std::ofstream(folder / name) << withFolder(contents, templ);

  std::vector<std::string> args = run.wrapper;
  args.push_back(SM_GAME_EXE);
  args.insert(args.end(), run.options.begin(), run.options.end());
  for (const std::string& a : {std::string("--quiet"), std::string("--script"), script.string(),
                               std::string("--trace"), trace.string(), std::string("--data-dir"),
                               (folder / "data").string()})
    args.push_back(a);
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must not change or grow until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Our variables replace inherited ones of the same name.
  std::vector<std::string> env;
  for (const std::string& mine : run.environment) env.push_back(withFolder(mine, templ));
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& mine : run.environment)
      if (entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  // A file, unlike a pipe, needs no reader while we wait, so a child that writes a lot cannot
  // block.
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawnp: the wrapper, when there is one, is found on PATH.
  int spawned = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  // posix_spawnp returns the error number itself, hence strerror on `spawned` and not on errno.
  if (spawned != 0) {
    result.errors = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    return result;
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  result.errors = readAll(errors);

  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    // A line that does not parse is no object and is skipped; a check without "ok" counts as
    // passed.
    if (j.is_object() && j.value("type", "") == "check" && !j.value("ok", true))
      result.failedChecks.push_back(j.value("what", ""));
  }
  return result;
}

void keepAs(const std::string& folder, const std::string& stable) {
  std::error_code ec;
  // rename cannot replace a folder that has files in it, so the old one goes first.
  fs::remove_all(stable, ec);
  fs::rename(folder, stable, ec);
  // Another run took the place in the meantime: its pictures are as new, this copy can go.
  if (ec) fs::remove_all(folder, ec);
}

std::string GameRunResult::summary() const {
  std::string out;
  for (const std::string& c : failedChecks) out += "failed check: " + c + "\n";
  return out + errors;
}

std::string findOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH entry means the current folder.
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

bool gpuTestsDisabled() {
  const char* v = std::getenv("SM_NO_GPU_TESTS");
  return v && std::string(v) == "1";
}

}  // namespace screens
