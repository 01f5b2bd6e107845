#pragma once
// Servers beside the game for the analytics scenarios: loopback ports, child processes stopped by
// their own pid, the collector executable (killed and started again at will) and a ClickHouse
// server for its store, where one is installed.
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace scenario {

/// A free loopback port: bound, read, released (servers started right after take it).
inline int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

/// Starts `argv` with its output (both streams) appended to `log`; the pid, or -1.
inline pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

inline bool answers(int port, const std::string& path) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(0, 200000);
  auto r = c.Get(path.c_str());
  return r && r->status == 200;
}

/// Waits (up to 15 s: the machine may be busy) until `port` answers `path` with 200.
inline bool waitUntilAnswers(int port, const std::string& path) {
  for (int i = 0; i < 1500; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
    if (answers(port, path)) return true;
  return false;
}

inline void stop(pid_t& pid, int sig) {
  if (pid <= 0) return;
  ::kill(pid, sig);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

/// The collector executable on one port, killed and started again at will.
struct CollectorProcess {
  std::vector<std::string> args;  // after the executable: the store options
  std::string log;
  int port = freePort();
  pid_t pid = -1;
  bool start() {
    std::vector<std::string> argv = {SM_COLLECTOR_EXE, "--port", std::to_string(port)};
    argv.insert(argv.end(), args.begin(), args.end());
    pid = spawn(argv, log);
    return pid > 0 && up();
  }
  bool up() const { return waitUntilAnswers(port, "/health"); }
  ~CollectorProcess() { stop(pid, SIGTERM); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/events"; }
};

inline std::string tailOf(const std::filesystem::path& file, size_t bytes = 3000) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > bytes) text = "..." + text.substr(text.size() - bytes);
  return "--- " + file.string() + "\n" + text + "\n";
}

/// A ClickHouse server in a folder of its own, stopped with the object.
struct ClickHouseProcess {
  static bool installed() { return std::filesystem::exists("/usr/sbin/clickhouse-server"); }

  std::filesystem::path dir;
  int httpPort = freePort();
  pid_t pid = -1;
  bool up = false;
  /// Our script refusing its arguments: our fault, unlike a server that cannot run here.
  bool scriptRefused = false;
  std::string why, logs;

  /// Starts it and waits up to 60 s for it to answer /ping: a first start on a slow disk creates
  /// its system tables, and a busy machine runs every other test beside it.
  explicit ClickHouseProcess(std::filesystem::path folder) : dir(std::move(folder)) {
    int tcpPort = freePort();
    while (tcpPort == httpPort) tcpPort = freePort();
    pid = spawn({SM_CLICKHOUSE_SCRIPT, std::to_string(httpPort), std::to_string(tcpPort), (dir / "clickhouse").string()},
                (dir / "clickhouse.log").string());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid > 0 && !up && std::chrono::steady_clock::now() < deadline) {
      if (answers(httpPort, "/ping")) {
        up = true;
        break;
      }
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        why = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                : "killed by signal " + std::to_string(WTERMSIG(status));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (up) return;
    if (why.empty()) why = pid > 0 ? "no answer to /ping in 60 s" : "could not start " SM_CLICKHOUSE_SCRIPT;
    logs = tailOf(dir / "clickhouse.log") + tailOf(dir / "clickhouse" / "logs" / "error.log") +
           tailOf(dir / "clickhouse" / "logs" / "server.log");
    scriptRefused = logs.find("run-clickhouse.sh:") != std::string::npos;
    stop(pid, SIGKILL);
  }
  ~ClickHouseProcess() { stop(pid, SIGTERM); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(httpPort) + "/"; }
  /// Runs one statement; false when the server did not take it.
  bool query(const std::string& sql) const {
    httplib::Client c("127.0.0.1", httpPort);
    auto r = c.Post("/", sql, "text/plain");
    return r && r->status == 200;
  }
};

/// Skips the test unless ClickHouse runs here; fails it when our script refused its arguments.
#define SM_START_CLICKHOUSE_OR_SKIP(var, folder)                                                             \
  if (!scenario::ClickHouseProcess::installed()) GTEST_SKIP() << "clickhouse-server is not installed (./setup installs it)"; \
  scenario::ClickHouseProcess var(folder);                                                                   \
  ASSERT_FALSE(var.scriptRefused) << var.logs;                                                               \
  if (!var.up) GTEST_SKIP() << "ClickHouse does not start on this machine (" << var.why << "):\n" << var.logs

}  // namespace scenario
