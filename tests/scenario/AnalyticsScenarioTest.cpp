// The publisher's view of a whole game: the all-levels scenario (a failure included) uploads its
// analytics to the real collector, which is killed in the middle of the run and started again.
// Afterwards the store holds every event the game traced exactly once, and the report's funnel
// counts what was played. The same on ClickHouse, where both stores give the same figures.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>

#include "tests/scenario/AllLevelsScript.h"
#include "tests/scenario/CollectorRun.h"
#include "tests/scenario/GameRun.h"
#include "tests/scenario/StoredEvents.h"
#include "sdk/analytics/Agent.h"
#include "tools/analytics-collector/Report.h"
#include "tools/analytics-collector/Store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace scenario;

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
  EXPECT_GT(failedUploads(runs[0], collector.url()), 0) << "no upload met the stopped collector";
  EXPECT_TRUE(collector.up()) << "the collector came back after its kill";
  // The next start sends what is still queued; the splash takes a few seconds to reach the menus,
  // and a first upload that fails is sent again 30 s later (game time, cheap headless).
  runs.push_back(scenario::runGame("analytics-next-start", "wait 40\nquit\n", "", args));
  for (const auto& run : runs) EXPECT_EQ(run.exitStatus, 0) << "trace in " << run.folder;
  return runs;
}

collector::ReportOptions scriptedToo() {
  collector::ReportOptions o;
  o.includeScripted = true;
  return o;
}

// Every traced event is stored once, the last run's quit event included.
void expectEveryEventOnceAndTheFunnel(const std::vector<scenario::GameRun>& runs, const std::vector<collector::Event>& stored,
                                      const std::string& dataDir) {
  expectEveryTracedEventStoredOnce(runs, stored, dataDir);
  ASSERT_GT(tracedEvents(runs).size(), 20u);

  // A scripted run is no player's: every event says so, and only on request do its figures count.
  const long notScripted = std::count_if(stored.begin(), stored.end(), [](const auto& e) { return e.mode != "scripted"; });
  EXPECT_EQ(notScripted, 0);
  EXPECT_EQ(collector::computeFigures(stored, "test").players, 0);
  const collector::Figures f = collector::computeFigures(stored, "test", scriptedToo());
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
  SM_START_CLICKHOUSE_OR_SKIP(server, dir);
  const std::string url = server.url();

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
  EXPECT_EQ(collector::figuresJson(collector::computeFigures(copied, "", scriptedToo())),
            collector::figuresJson(collector::computeFigures(stored, "", scriptedToo())));
}

// A session's last events, its quit among them, reach the collector before the program ends; a
// collector that takes the connection and never answers costs the quit its bound, and what it did
// not take is sent at the next start.
TEST_F(AnalyticsScenario, TheQuitEventReachesTheCollectorInItsOwnSession) {
  const std::string db = (dir / "events.sqlite").string(), data = (dir / "data").string();
  CollectorProcess collector{{"--db", db}, (dir / "collector.log").string()};
  ASSERT_TRUE(collector.start()) << "collector log: " << collector.log;
  const std::string script = "until scene Menus 60\ntap SettingsBtn\nquit\n";
  const GameRun run = runGame("quit-upload", script, "", {"--analytics-collector", collector.url(), "--data-dir", data});
  ASSERT_EQ(run.exitStatus, 0) << "trace in " << run.folder;
  std::string error;
  auto reader = collector::openSqliteStore(db, error);
  ASSERT_TRUE(reader) << error;
  std::vector<collector::Event> stored;
  ASSERT_TRUE(reader->readAll(stored, error)) << error;
  ASSERT_FALSE(stored.empty());
  const auto quit = std::find_if(stored.begin(), stored.end(), [](const auto& e) { return e.name == "OnApplicationQuit"; });
  ASSERT_NE(quit, stored.end()) << "the quit event waited for the next start";
  EXPECT_EQ(quit->session, stored.front().session) << "sent by the session it ends";
  expectEveryTracedEventStoredOnce({run}, stored, data);

  // A collector that listens and never answers: the game still ends, keeping what it could not send.
  const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), len), 0);
  ASSERT_EQ(::listen(silent, 16), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &len), 0);
  const std::string silentUrl = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port)) + "/events";
  const GameRun unanswered = runGame("quit-upload-unanswered", script, "",
                                     {"--analytics-collector", silentUrl, "--data-dir", data});
  ::close(silent);
  ASSERT_EQ(unanswered.exitStatus, 0) << "trace in " << unanswered.folder;
  const auto quitUploads = unanswered.ofType("analytics_quit_upload");
  ASSERT_EQ(quitUploads.size(), 1u);
  EXPECT_EQ(quitUploads[0]->value("sent", -1), 0);
  EXPECT_GT(quitUploads[0]->value("left", 0), 0);
  // ...and the next start sends them to a collector that answers.
  const GameRun next = runGame("quit-upload-next", "wait 5\nquit\n", "",
                               {"--analytics-collector", collector.url(), "--data-dir", data});
  ASSERT_EQ(next.exitStatus, 0) << "trace in " << next.folder;
  stored.clear();
  ASSERT_TRUE(reader->readAll(stored, error)) << error;
  expectEveryTracedEventStoredOnce({run, unanswered, next}, stored, data);
}
