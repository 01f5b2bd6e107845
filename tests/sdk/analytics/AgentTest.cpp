/*
 * Runs the analytics agent inside a real engine and checks what reaches a small HTTP collector,
 * the trace and the queue file on disk. A test builds an engine on a folder of its own, starts the
 * agent on it, records events, then ticks until the queue is empty and no upload is running. The
 * collector's handler runs on server threads, so what it collects is guarded by a mutex. Ending an
 * engine's scope and making another on the same folder plays a restart.
 */
#include "sdk/analytics/Agent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "sdk/analytics/EventName.h"
#include "tests/engine/net/TestServer.h"

using namespace sdk::analytics;

namespace {

/// A collector on 127.0.0.1 that refuses the first `failures` batches with `refusal`, then accepts.
struct Collector {
  nettest::TestServer server;
  std::mutex mutex;
  // Compared with the running count of attempts, so refusals come only at the start: with 2,
  // attempts 1 and 2 are refused and attempt 3 is the first one taken.
  int failures = 0;
  int refusal = 500;
  // Counts refused batches as well as accepted ones.
  int attempts = 0;
  std::vector<nlohmann::json> accepted;  // every event of every acknowledged batch

  explicit Collector(int failFirst, int refusalStatus = 500) : failures(failFirst), refusal(refusalStatus) {
    // The route is registered before the server starts, so the first request already finds it. The
    // handler captures this, so a Collector must stay where it was built.
    server.http().Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++attempts;
      if (attempts <= failures) {
        // A refused batch leaves nothing in accepted, so an event sent again later appears there
        // once, not twice.
        res.status = refusal;
        return;
      }
      auto body = nlohmann::json::parse(req.body);
      for (auto& e : body["events"]) accepted.push_back(e);
      res.status = 204;
    });
    server.start();
  }
  // Event names in the order the collector took them, repeats included, so comparing with the
  // recorded list checks loss, order and duplicates at once.
  std::vector<std::string> names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& e : accepted) out.push_back(e["name"]);
    return out;
  }
};

// Fixture with a data folder named after the process and the test, so tests running side by side
// never share a queue file. The trace collects the lines of each engine made in a test; clear it
// before counting what one run wrote.
class AgentTest : public ::testing::Test {
 protected:
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("agent-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<std::string> trace;

  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  /// An engine as the game runs it: networking, a data folder, the trace read back.
  std::unique_ptr<eng::Engine> makeEngine(const std::string& subfolder = "") {
    auto e = std::make_unique<eng::Engine>();
    e->log().setEcho(false);
    std::filesystem::create_directories(dir / subfolder);
    e->app().setDataDir((dir / subfolder).string());
    e->addSystem(std::make_unique<eng::NetSystem>(*e));
    // The listener writes into the fixture, so the engine must not outlive it; the tests hold
    // their engines as locals.
    e->trace().setListener([this](const std::string& line) { trace.push_back(line); });
    return e;
  }
  // Small batches and a short retry delay, so a few events already need several requests and a
  // refusal costs little time: seven events need at least three batches (3 + 3 + 1).
  static AnalyticsSettings collectorAt(const std::string& url) {
    AnalyticsSettings s;
    s.collectorUrl = url;
    s.batchSize = 3;
    s.retrySeconds = 0.1;
    s.uploadTimeoutSeconds = 5;
    return s;
  }
  /// Ticks until `done` holds, bounded by wall-clock time (frames are free on the virtual clock).
  static bool tickUntil(eng::Engine& e, const std::function<bool()>& done, double wallSeconds = 10) {
    // Uploads go over real sockets and need real time, so the limit uses the steady clock. The
    // condition is asked once more after the loop, so one that comes true on the last tick still
    // counts.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done() && std::chrono::steady_clock::now() < until) e.tick();
    return done();
  }
  // Counts matching lines, not matches: a line holding the text twice counts once.
  size_t countTrace(std::string_view needle) const {
    return size_t(std::count_if(trace.begin(), trace.end(),
                                [&](const std::string& l) { return l.find(needle) != std::string::npos; }));
  }
};

TEST_F(AgentTest, EventsAreTracedAndQueuedOnlyOnceStarted) {
  auto engine = makeEngine();
  EXPECT_EQ(Agent::logEvent("too_early"), EventRecordStatus::NotStarted);
  Agent& agent = Builder().withCrashReporting(true).withSettings({}).build(*engine, "KEY");
  // The second build hands back the running agent and its key is ignored, which the next line
  // confirms.
  EXPECT_EQ(&Builder().withSettings({}).build(*engine, "OTHER"), &agent) << "the SDK starts once per run";
  EXPECT_EQ(agent.apiKey(), "KEY");
  EXPECT_EQ(Agent::logEvent("level_1_play"), EventRecordStatus::Recorded);
  EXPECT_EQ(Agent::logEvent(""), EventRecordStatus::EmptyName);
  EXPECT_EQ(countTrace(R"("type":"analytics","event":"level_1_play")"), 1u);
  EXPECT_EQ(countTrace("too_early"), 0u);
  // Three names were logged, but neither the one before the start nor the empty one may take a
  // place in the queue.
  EXPECT_EQ(agent.queue().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir / Agent::kQueueFileName));
}

TEST_F(AgentTest, LoggingFollowsTheOptions) {
  {
    // The inner scope ends this engine before the second build; while an agent runs, another build
    // would return it and ignore the new options.
    auto engine = makeEngine();
    Builder().withLogEnabled(false).withLogLevel(LogLevel::Verbose).withSettings({}).build(*engine, "K");
    Agent::logEvent("quiet");
    // Switching the log off wins over the Verbose level, so no line with the log's prefix may
    // appear.
    EXPECT_EQ(countTrace("Analytics/"), 0u);
  }
  trace.clear();
  auto engine = makeEngine();
  Builder().withLogEnabled(true).withLogLevel(LogLevel::Verbose).withSettings({}).build(*engine, "K");
  Agent::logEvent("loud");
  EXPECT_EQ(countTrace("Analytics/V: event logged: loud"), 1u);
}

TEST_F(AgentTest, CollectorThatFailsTwiceGetsEveryEventExactlyOnce) {
  // Declared before the engine and so destroyed after it: an upload still under way during the
  // engine's shutdown has a server to talk to.
  Collector collector(/*failFirst=*/2);
  auto engine = makeEngine();
  Agent& agent = Builder().withSettings(collectorAt(collector.server.url("/collect"))).build(*engine, "KEY");
  std::vector<std::string> sent;
  for (int i = 1; i <= 7; ++i) {
    sent.push_back("level_" + std::to_string(i) + "_play");
    agent.record(sent.back());
    // Ticking between records lets uploads and refusals happen while the queue is still growing.
    engine->tick();
  }
  // Both conditions matter: the test should read the results only when nothing waits and no
  // request is open.
  ASSERT_TRUE(tickUntil(*engine, [&] { return agent.queue().empty() && !agent.uploading(); }));
  EXPECT_EQ(collector.names(), sent);
  // A lower bound, since an upload begun early may carry fewer than three events and so add
  // requests.
  EXPECT_GE(collector.attempts, 2 + 3) << "two refusals, then at least three batches of at most three";
  std::ifstream in(dir / Agent::kQueueFileName);
  std::string line;
  while (std::getline(in, line)) EXPECT_EQ(line.back(), ' ') << "only the id marker may remain: " << line;
}

TEST_F(AgentTest, ABatchRefusedForGoodIsDroppedWithOneLineAndTheRestGoesOn) {
  // Of these statuses, 400, 413 and 404 mean the same batch would be refused again, so it is
  // dropped; 408, 429, 500 and 503 may pass, so it is kept and sent again.
  const struct {
    int status;
    bool dropped;
  } cases[] = {{400, true}, {413, true}, {404, true}, {408, false}, {429, false}, {500, false}, {503, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("status " + std::to_string(c.status));
    Collector collector(/*failFirst=*/1, c.status);
    trace.clear();
    // Each status gets its own subfolder, so no case starts with the queue file of the one before.
    auto engine = makeEngine(std::to_string(c.status));
    Agent& agent = Builder().withSettings(collectorAt(collector.server.url("/collect"))).build(*engine, "KEY");
    const std::vector<std::string> sent = {"e1", "e2", "e3", "e4", "e5"};
    // No tick happens between the records, so the first batch is a full one: e1, e2 and e3.
    for (const auto& name : sent) agent.record(name);
    ASSERT_TRUE(tickUntil(*engine, [&] { return agent.queue().empty() && !agent.uploading(); }));
    // The first batch (three events) met the refusal: gone for good, or sent again and taken.
    const std::vector<std::string> expected = c.dropped ? std::vector<std::string>{"e4", "e5"} : sent;
    EXPECT_EQ(collector.names(), expected);
    // Dropped: the refused batch, then e4 and e5, makes 2. Retried: the refusal, the same three
    // again, then e4 and e5, makes 3.
    EXPECT_EQ(collector.attempts, c.dropped ? 2 : 3);
    EXPECT_EQ(countTrace("the collector refused a batch of 3 event(s), "), c.dropped ? 1u : 0u);
    EXPECT_EQ(countTrace("bytes, with status " + std::to_string(c.status) + "; dropped it"), c.dropped ? 1u : 0u);
  }
}

TEST_F(AgentTest, NamesAreFittedToWhatACollectorTakesBeforeTheyAreTracedOrQueued) {
  const std::string e = "\xc3\xa9";  // two bytes
  // The limit is 200 bytes, not characters. The 12-byte prefix leaves room for 188 letters; 199
  // letters plus a two-byte character would make 201, so the whole character goes, while 198 plus
  // 2 just fits. Control characters become underscores, and each byte that is not valid UTF-8
  // becomes one replacement character, so the three bytes of an encoded surrogate give three.
  const struct {
    std::string name, fitted;
  } cases[] = {
      {"level_1_play", "level_1_play"},
      {"cp_icon_clk_" + std::string(250, 'a'), "cp_icon_clk_" + std::string(188, 'a')},
      {std::string(199, 'x') + e, std::string(199, 'x')},  // never half a character
      {std::string(198, 'x') + e + "y", std::string(198, 'x') + e},
      {"tab\there\nnext\x7f", "tab_here_next_"},
      {"bad\xff\xc3(utf8", "bad\xef\xbf\xbd\xef\xbf\xbd(utf8"},
      {"\xed\xa0\x80surrogate", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdsurrogate"},
  };
  auto engine = makeEngine();
  Agent& agent = Builder().withSettings({}).build(*engine, "KEY");
  for (const auto& c : cases) {
    EXPECT_EQ(fitEventName(c.name), c.fitted) << c.name;
    EXPECT_LE(fitEventName(c.name).size(), kMaxEventNameBytes);
    agent.record(c.name);
    // The queue holds fewer than 100 events here, so the last of the oldest 100 is the one just
    // recorded.
    EXPECT_EQ(agent.queue().oldest(100).back().name, c.fitted);
  }
  EXPECT_EQ(countTrace("\"event\":\"cp_icon_clk_" + std::string(188, 'a') + "\""), 1u) << "the trace shows the fitted name";
}

TEST_F(AgentTest, EachEventCarriesItsInstallSessionTimeAndVersion) {
  Collector collector(/*failFirst=*/0);
  std::vector<std::string> sessions;
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  // Two starts on the same data folder: the install id must survive from one to the next, the
  // session id must not.
  for (int run = 0; run < 2; ++run) {
    auto engine = makeEngine();
    engine->app().info().version = "2.5";
    Agent& agent = Builder().withSettings(collectorAt(collector.server.url("/collect"))).build(*engine, "KEY");
    sessions.push_back(agent.sessionId());
    agent.record(run == 0 ? "GameLaunch_x" : "level_3_play");
    ASSERT_TRUE(tickUntil(*engine, [&] { return agent.queue().empty() && !agent.uploading(); }));
  }
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
  // Held to the end of the test, because the references below point into the guarded list.
  std::lock_guard lock(collector.mutex);
  ASSERT_EQ(collector.accepted.size(), 2u);
  const auto& first = collector.accepted[0];
  const auto& second = collector.accepted[1];
  EXPECT_EQ(first["install"], second["install"]) << "the install id is kept in the data folder";
  EXPECT_EQ(std::string(first["install"]).size(), 32u);
  // The uid joins install and event id. The install is the same in both runs, so the uids differ
  // only if ids go on counting across the restart.
  EXPECT_EQ(first["uid"], std::string(first["install"]) + "-" + std::to_string(int(first["id"])));
  EXPECT_NE(first["uid"], second["uid"]);
  EXPECT_EQ(first["session"], sessions[0]);
  EXPECT_EQ(second["session"], sessions[1]);
  EXPECT_NE(sessions[0], sessions[1]) << "every start is a new session";
  for (const auto& e : collector.accepted) {
    EXPECT_GE(int64_t(e["time"]), before);
    EXPECT_LE(int64_t(e["time"]), after);
    EXPECT_EQ(e["version"], "2.5");
    EXPECT_NE(std::string(e["platform"]), "");
  }
}

TEST_F(AgentTest, ADamagedInstallIdIsReplacedAndKept) {
  std::ofstream(dir / kInstallIdFileName) << "not an id\n";
  // The first call replaces the damaged file; the second must read back the same id, which shows
  // that the new one was stored.
  std::string first = installIdIn(dir.string());
  EXPECT_EQ(first.size(), 32u);
  EXPECT_EQ(installIdIn(dir.string()), first);
  EXPECT_NE(installIdIn(""), installIdIn("")) << "without a data folder each run is its own install";
}

TEST_F(AgentTest, EventsLoggedBeforeACrashMidWriteAreUploadedAfterTheRestart) {
  std::vector<std::string> sent;
  {
    // First run: the collector is unreachable, so everything stays queued on disk.
    auto engine = makeEngine();
    // Nothing listens on this port, so uploads fail while the events are being logged.
    Builder().withSettings(collectorAt("http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/collect"))
        .build(*engine, "KEY");
    for (int i = 0; i < 5; ++i) {
      sent.push_back("e" + std::to_string(i));
      ASSERT_EQ(Agent::logEvent(sent.back()), EventRecordStatus::Recorded);
      engine->tick();
    }
  }
  // The crash hit in the middle of writing a sixth event, whose log call never returned.
  std::string torn = EventQueue::encodeLine({99, "never_returned", 0, {}, {}});
  // Appends 12 bytes of the line to the five whole ones. The temporary stream closes at the end of
  // the statement, so the bytes are in the file before the next engine opens it.
  std::ofstream(dir / Agent::kQueueFileName, std::ios::app | std::ios::binary) << torn.substr(0, 12);

  Collector collector(/*failFirst=*/0);
  trace.clear();
  auto engine = makeEngine();
  Agent& agent = Builder().withSettings(collectorAt(collector.server.url("/collect"))).build(*engine, "KEY");
  EXPECT_EQ(countTrace("dropped 1 torn or damaged line"), 1u);
  agent.record("after_restart");
  sent.push_back("after_restart");
  ASSERT_TRUE(tickUntil(*engine, [&] { return agent.queue().empty() && !agent.uploading(); }));
  EXPECT_EQ(collector.names(), sent);
}

TEST_F(AgentTest, WithoutCollectorTheQueueIsCappedWithOneWarning) {
  auto engine = makeEngine();
  AnalyticsSettings s;
  s.maxQueuedEvents = 20;
  Agent& agent = Builder().withSettings(s).build(*engine, "KEY");
  for (int i = 0; i < 70; ++i) agent.record("e" + std::to_string(i));
  // An upper bound only, which leaves the queue free to drop more than one event at a time when it
  // is full.
  EXPECT_LE(agent.queue().size(), 20u);
  EXPECT_EQ(agent.queue().oldest(100).back().name, "e69");
  EXPECT_EQ(countTrace("event queue full"), 1u);
  engine->runFrames(10);
  // With no collector set, running frames must not start an upload.
  EXPECT_FALSE(agent.uploading());
}

TEST_F(AgentTest, UnwritableQueueKeepsEventsInMemoryWithOneErrorLine) {
  std::filesystem::create_directories(dir / Agent::kQueueFileName);  // the file's place is taken
  auto engine = makeEngine();
  Agent& agent = Builder().withSettings({}).build(*engine, "KEY");
  // Cleared after the build, so the error line counted below is one written while recording.
  trace.clear();
  // Recorded means the event was accepted, not that it reached the disk.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(agent.record("e" + std::to_string(i)), EventRecordStatus::Recorded);
  EXPECT_EQ(agent.queue().size(), 5u);
  EXPECT_EQ(countTrace("events kept in memory only"), 1u);
  EXPECT_EQ(countTrace(R"("type":"analytics")"), 5u);
}

TEST(AnalyticsSettingsTest, FileValuesAreCheckedAndClamped) {
  auto path = std::filesystem::temp_directory_path() / ("analytics-sdk-" + std::to_string(::getpid()) + ".json");
  struct Case {
    const char* text;  // nullptr: no file at all
    bool ok;
    std::string collector;
    int batchSize;
  };
  // A missing file is no error and gives the defaults. Numbers out of range are raised to the
  // minimum (batch size 0 becomes 1), while a bad address or broken JSON fails and leaves the
  // defaults. The escaped line breaks become real ones only once the JSON is parsed, so the
  // address has to be checked after that.
  const Case cases[] = {
      {nullptr, true, "", 50},
      {R"({"collector": "http://127.0.0.1:9/c", "batchSize": 5})", true, "http://127.0.0.1:9/c", 5},
      {R"({"batchSize": 0, "maxQueuedEvents": -3})", true, "", 1},
      {R"({"collector": "file:///etc/passwd"})", false, "", 50},
      {"{\"collector\": \"http://h/\\r\\nX: y\"}", false, "", 50},
      {"[1, 2", false, "", 50},
  };
  for (const Case& c : cases) {
    // Removed before each case, so the one without text really finds no file.
    std::filesystem::remove(path);
    if (c.text) std::ofstream(path) << c.text;
    AnalyticsSettings s;
    std::string error;
    EXPECT_EQ(loadAnalyticsSettings(path.string(), s, error), c.ok) << (c.text ? c.text : "(no file)");
    EXPECT_EQ(s.collectorUrl, c.collector) << (c.text ? c.text : "(no file)");
    EXPECT_EQ(s.batchSize, c.batchSize) << (c.text ? c.text : "(no file)");
    EXPECT_GE(s.maxQueuedEvents, 10u);
  }
  std::filesystem::remove(path);
}

}  // namespace
