// The publisher's view of a whole game: the all-levels scenario (a failure included) uploads its
// analytics to the real collector, which is killed in the middle of the run and started again.
// Afterwards the store holds every event the game traced exactly once, and the report's funnel
// counts what was played. The same on ClickHouse, where both stores give the same figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "tests/scenario/AllLevelsScript.h"
#include "tests/scenario/GameRun.h"
#include "sdk/analytics/Agent.h"
#include "tools/analytics-collector/Report.h"
#include "tools/analytics-collector/Store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A free loopback port: bound, read, released (servers started right after take it).
int freePort() {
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

pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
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

bool answers(int port, const std::string& path) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(0, 200000);
  auto r = c.Get(path.c_str());
  return r && r->status == 200;
}

void stop(pid_t& pid, int sig) {
  if (pid <= 0) return;
  ::kill(pid, sig);
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// The collector executable on one port, killed and started again at will.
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
  // Waits (up to 15 s: the machine may be busy) until it answers.
  bool up() const {
    for (int i = 0; i < 1500; ++i, std::this_thread::sleep_for(10ms))
      if (answers(port, "/health")) return true;
    return false;
  }
  ~CollectorProcess() { stop(pid, SIGTERM); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/events"; }
};

std::map<std::string, long> tracedEvents(const std::vector<scenario::GameRun>& runs) {
  std::map<std::string, long> counts;
  for (const auto& run : runs)
    for (const auto* e : run.ofType("analytics")) ++counts[e->value("event", "")];
  return counts;
}

// Plays the whole game against `collector`, killing it (SIGKILL) once it has stored something
// and starting it again; then a short second run on the same data folder sends what the first
// left in its queue. Returns both runs' traces.
std::vector<scenario::GameRun> playThroughACollectorRestart(CollectorProcess& collector, collector::Store& reader,
                                                            const std::string& dataDir) {
  std::atomic<bool> gameOver{false}, killed{false};
  std::thread killer([&] {
    std::vector<collector::Event> seen;
    std::string error;
    while (!gameOver) {
      seen.clear();
      if (reader.readAll(seen, error) && !seen.empty()) {
        stop(collector.pid, SIGKILL);
        killed = true;
        // Dead until the game has queued more events (so it has tried, and failed, to send them),
        // however slowly this machine runs the game; then a little longer for the attempt itself.
        const fs::path queue = fs::path(dataDir) / sdk::analytics::Agent::kQueueFileName;
        std::error_code ec;
        const auto queuedAtKill = fs::file_size(queue, ec);
        for (int i = 0; i < 1000 && !gameOver && fs::file_size(queue, ec) <= queuedAtKill; ++i)
          std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(300ms);
        collector.start();
        return;
      }
      std::this_thread::sleep_for(2ms);
    }
  });
  const std::vector<std::string> args = {"--analytics-collector", collector.url(), "--data-dir", dataDir};
  std::vector<scenario::GameRun> runs;
  runs.push_back(scenario::runGame("analytics-all-levels", scenario::allLevelsScript(), "", args));
  gameOver = true;
  killer.join();
  EXPECT_TRUE(killed) << "the collector was to be killed while the game ran";
  // The kill cost the game at least one upload, which it sent again later.
  int failedUploads = 0;
  for (const auto* h : runs[0].ofType("http"))
    if (h->value("url", "") == collector.url() && h->value("status", 0) / 100 != 2) ++failedUploads;
  EXPECT_GT(failedUploads, 0) << "no upload met the stopped collector";
  EXPECT_TRUE(collector.up()) << "the collector came back after its kill";
  // The next start sends what is still queued; the splash takes a few seconds to reach the menus,
  // and a first upload that fails is sent again 30 s later (game time, cheap headless).
  runs.push_back(scenario::runGame("analytics-next-start", "wait 40\nquit\n", "", args));
  for (const auto& run : runs) EXPECT_EQ(run.exitStatus, 0) << "trace in " << run.folder;
  return runs;
}

// Every traced event is stored once, or still waits in the device's queue for the next start
// (the last run's quit event does).
void expectEveryEventOnceAndTheFunnel(const std::vector<scenario::GameRun>& runs, const std::vector<collector::Event>& stored,
                                      const std::string& dataDir) {
  std::map<std::string, long> storedCounts;
  sdk::analytics::EventQueue queue(100000);
  ASSERT_TRUE(queue.open(dataDir + "/" + sdk::analytics::Agent::kQueueFileName).error.empty());
  EXPECT_LE(queue.size(), 2u) << "little is left on the device once a start has sent the rest";
  for (const auto& e : queue.oldest(queue.size())) ++storedCounts[e.name];
  std::set<std::string> uids;
  for (const auto& e : stored) {
    ++storedCounts[e.name];
    EXPECT_TRUE(uids.insert(e.uid).second) << "stored twice: " << e.uid;
  }
  const auto traced = tracedEvents(runs);
  ASSERT_GT(traced.size(), 20u);
  for (const auto& [name, n] : traced) EXPECT_EQ(storedCounts[name], n) << name << " stored as often as traced";
  for (const auto& [name, n] : storedCounts) EXPECT_TRUE(traced.count(name)) << name << " stored, never traced";

  const collector::Figures f = collector::computeFigures(stored, "test");
  // ...and the report counts what was played.
  EXPECT_EQ(f.players, 1);
  EXPECT_EQ(f.sessions, 2);
  for (int n = 1; n <= collector::kLevels; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const auto& l = f.levels[size_t(n - 1)];
    EXPECT_EQ(l.playersStarted, 1);
    EXPECT_EQ(l.playersCompleted, 1);
    EXPECT_EQ(l.completions, 1);
    EXPECT_EQ(l.plays, n == collector::kLevels ? 2 : 1) << "the last level is retried after its failure";
    EXPECT_EQ(l.failures, n == collector::kLevels ? 1 : 0);
    EXPECT_EQ(l.playersStoppedHere, 0);
  }
}

std::string tailOf(const fs::path& file, size_t bytes = 3000) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "";
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() > bytes) text = "..." + text.substr(text.size() - bytes);
  return "--- " + file.string() + "\n" + text + "\n";
}

struct ServerStart {
  bool up = false;
  bool scriptRefused = false;
  std::string why;
  std::string logs;
};

// Waits up to 60 s for ClickHouse to answer /ping; a first start on a slow disk creates its
// system tables, and a busy machine runs every other test beside it.
ServerStart waitForClickHouse(pid_t& server, int httpPort, const fs::path& dir) {
  ServerStart s;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!s.up && std::chrono::steady_clock::now() < deadline) {
    if (answers(httpPort, "/ping")) {
      s.up = true;
      break;
    }
    int status = 0;
    if (::waitpid(server, &status, WNOHANG) == server) {
      server = -1;
      s.why = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                : "killed by signal " + std::to_string(WTERMSIG(status));
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  if (s.up) return s;
  if (s.why.empty()) s.why = "no answer to /ping in 60 s";
  s.logs = tailOf(dir / "clickhouse.log") + tailOf(dir / "clickhouse" / "logs" / "error.log") +
           tailOf(dir / "clickhouse" / "logs" / "server.log");
  s.scriptRefused = s.logs.find("run-clickhouse.sh:") != std::string::npos;
  return s;
}

class AnalyticsScenario : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("analytics-scenario-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  // The whole scenario against a collector started with `storeArgs`, read back through
  // `reader`; returns what was stored (empty when a step failed).
  std::vector<collector::Event> playAndCheck(const std::vector<std::string>& storeArgs, collector::Store* reader) {
    std::vector<collector::Event> stored;
    CollectorProcess collector{storeArgs, (dir / "collector.log").string()};
    EXPECT_TRUE(collector.start()) << "collector log: " << collector.log;
    if (!reader || HasFailure()) return stored;
    const auto runs = playThroughACollectorRestart(collector, *reader, (dir / "data").string());
    stop(collector.pid, SIGTERM);
    std::string error;
    EXPECT_TRUE(reader->readAll(stored, error)) << error;
    expectEveryEventOnceAndTheFunnel(runs, stored, (dir / "data").string());
    return stored;
  }
};

}  // namespace

TEST_F(AnalyticsScenario, SqliteStoresEveryEventOnceThroughACollectorRestart) {
  const std::string db = (dir / "events.sqlite").string();
  std::string error;
  auto reader = collector::openSqliteStore(db, error);
  ASSERT_TRUE(reader) << error;
  playAndCheck({"--db", db}, reader.get());
}

TEST_F(AnalyticsScenario, ClickHouseStoresTheSameAndGivesTheSameFiguresAsSqlite) {
  if (!fs::exists("/usr/sbin/clickhouse-server")) GTEST_SKIP() << "clickhouse-server is not installed (./setup installs it)";
  const int httpPort = freePort();
  int tcpPort = freePort();
  while (tcpPort == httpPort) tcpPort = freePort();
  pid_t server = spawn({SM_CLICKHOUSE_SCRIPT, std::to_string(httpPort), std::to_string(tcpPort), (dir / "clickhouse").string()},
                       (dir / "clickhouse.log").string());
  ASSERT_GT(server, 0) << "could not start " << SM_CLICKHOUSE_SCRIPT;
  const ServerStart start = waitForClickHouse(server, httpPort, dir);
  // Our script refusing its arguments is our fault; the server itself not running on this machine
  // (a sandbox it cannot start in) says nothing about the store, and is reported with its logs.
  ASSERT_FALSE(start.scriptRefused) << start.logs;
  if (!start.up) {
    stop(server, SIGKILL);
    GTEST_SKIP() << "ClickHouse does not start on this machine (" << start.why << "):\n" << start.logs;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(httpPort) + "/";

  std::string error;
  auto reader = collector::openClickHouseStore(url, error);
  ASSERT_TRUE(reader) << error;
  const std::vector<collector::Event> stored = playAndCheck({"--clickhouse", url}, reader.get());
  ASSERT_FALSE(stored.empty());

  // The same events in SQLite give the same figures, to the last number.
  auto sqlite = collector::openSqliteStore((dir / "copy.sqlite").string(), error);
  ASSERT_TRUE(sqlite && sqlite->store(stored, error)) << error;
  std::vector<collector::Event> copied;
  ASSERT_TRUE(sqlite->readAll(copied, error)) << error;
  EXPECT_EQ(collector::figuresJson(collector::computeFigures(copied, "")),
            collector::figuresJson(collector::computeFigures(stored, "")));
  stop(server, SIGTERM);
}
