// The analytics collector: batches checked whole (a bad one refused with a 4xx, nothing stored),
// stored before the 200, resends stored once; the report's figures from known events.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "sdk/analytics/EventName.h"
#include "tests/tools/ServerProcess.h"
#include "tools/analytics-collector/Batch.h"
#include "tools/analytics-collector/CollectorServer.h"
#include "tools/analytics-collector/Report.h"
#include "tools/analytics-collector/Store.h"

using namespace collector;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string kInstall = "0123456789abcdef0123456789abcdef";

// A day left out leaves that end of the range open: counting(false, "2026-12-25") reaches to the
// last event.
ReportOptions counting(bool includeScripted, std::string fromDay = {}, std::string toDay = {}) {
  ReportOptions o;
  o.includeScripted = includeScripted;
  o.fromDay = std::move(fromDay);
  o.toDay = std::move(toDay);
  return o;
}

// Builds an event the collector accepts, which tests then spoil one field at a time. The uid has
// to be the install followed by a dash and more, and it identifies the event, so the same counter
// and install make a resend. No mode is set.
json event(int counter, const std::string& name, int64_t timeMs = 1798000000000, const std::string& install = kInstall,
           const std::string& session = "s1") {
  return {{"id", counter},        {"uid", install + "-" + std::to_string(counter)},
          {"install", install},   {"session", session},
          {"name", name},         {"time", timeMs},
          {"version", "1.0"},     {"platform", "linux-x86_64"}};
}

// dump() throws on a string that is not valid UTF-8, so a batch with broken bytes cannot be made
// here and has to be patched afterwards.
std::string batchOf(std::vector<json> events) { return json{{"apiKey", "KEY"}, {"events", events}}.dump(); }

// Gives each test a collector of its own: a server on the loopback address, running in a second
// thread over a SQLite file in a temporary folder. Tests send through post() and look at the
// result through stored(), which asks the store directly and not the server.
class CollectorTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("collector-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Store> store;
  std::unique_ptr<CollectorServer> server;
  std::thread thread;
  int port = 0;

  void SetUp() override {
    fs::create_directories(dir);
    std::string error;
    store = openSqliteStore((dir / "events.sqlite").string(), error);
    ASSERT_TRUE(store) << error;
    server = std::make_unique<CollectorServer>(*store);
    // Port 0 lets the system choose a free one, so parallel tests do not collide. Binding before
    // the thread starts means the port is known when the first request is made.
    port = server->bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server->run(); });
  }
  // The order matters: stop() lets run() return, the join ends the thread's use of the server, and
  // the server goes before the store it refers to. The guards are for a SetUp that failed halfway,
  // since googletest still calls TearDown then, with the server unset or the thread never started.
  void TearDown() override {
    if (server) server->stop();
    if (thread.joinable()) thread.join();
    server.reset();
    store.reset();
    fs::remove_all(dir);
  }
  // Each call uses a new client and connection. The result is empty when no answer came at all, so
  // callers must test it before reading the status.
  httplib::Result post(const std::string& body) {
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(false);
    return c.Post("/events", body, "application/json");
  }
  std::vector<Event> stored() {
    std::vector<Event> all;
    std::string error;
    EXPECT_TRUE(store->readAll(all, error)) << error;
    return all;
  }
};

}  // namespace

TEST_F(CollectorTest, ABatchIsStoredBeforeItsAnswerAndAResentOneOnlyOnce) {
  const std::string batch = batchOf({event(1, "GameLaunch_com.zk.schoolmissions"), event(2, "level_1_play")});
  // The second round sends the same bytes again. It must also get a 200, or the sender would keep
  // the batch, yet the store must still hold two events.
  for (int send = 0; send < 2; ++send) {
    auto res = post(batch);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    // The answer came after the commit: the events are readable the moment it arrives.
    EXPECT_EQ(stored().size(), 2u) << "send " << send;
  }
  const auto all = stored();
  EXPECT_EQ(all[0].name, "GameLaunch_com.zk.schoolmissions");
  EXPECT_EQ(all[1].uid, kInstall + "-2");
  EXPECT_EQ(all[1].session, "s1");
  EXPECT_EQ(all[1].timeMs, 1798000000000);
}

TEST_F(CollectorTest, BadBatchesAreRefusedWholeAndStoreNothing) {
  json invalidUtf8 = event(2, "x");
  // Made with a placeholder name first, because serialising broken UTF-8 throws. The search
  // includes the quotes so that it finds the name and not the x in "linux-x86_64". The valid first
  // event shows that one bad event refuses the whole batch.
  std::string badUtf8Body = batchOf({event(1, "fine"), invalidUtf8});
  badUtf8Body.replace(badUtf8Body.find("\"x\""), 3, "\"\xff\xfe\"");
  json wrongTime = event(1, "a");
  wrongTime["time"] = "yesterday";
  json foreignUid = event(1, "a");
  foreignUid["uid"] = "someoneelse-1";
  const struct {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"over the size cap", batchOf({event(1, std::string(100, 'a'))}) + std::string(kMaxBatchBytes, ' '), 413},
      {"not JSON", "{\"events\": [", 400},
      {"wrong shape", R"({"events": {"name": "a"}})", 400},
      {"no events", batchOf({}), 400},
      {"a 10,000-character name", batchOf({event(1, "fine"), event(2, std::string(10000, 'n'))}), 400},
      {"invalid UTF-8", badUtf8Body, 400},
      {"a control character in a name", batchOf({event(1, "tab\there")}), 400},
      {"a time that is no number", batchOf({event(2, "fine"), wrongTime}), 400},
      {"a uid of another install", batchOf({foreignUid}), 400},
      {"an event that is no object", R"({"events": [42]})", 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = post(c.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    EXPECT_TRUE(stored().empty());
  }
  EXPECT_EQ(server->batchesStored, 0);
}

// Frames a body for HTTP chunked transfer: the size in hex, the bytes, and a closing chunk of size
// 0. With "abcdefgh" and 7 it gives a chunk "7" holding abcdefg, then a chunk "1" holding h, then
// the end. The chunk size must not be 0, or the loop would never advance.
std::string chunked(const std::string& body, size_t chunk) {
  std::string out;
  for (size_t at = 0; at < body.size(); at += chunk) {
    const std::string piece = body.substr(at, chunk);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// The requests are written by hand because an HTTP client would frame them properly. A chunked
// body announces no total, so its size can only be noticed while reading. The requests with an
// unacceptable length send no body, so the answer has to come from the headers alone.
TEST_F(CollectorTest, EveryBodyIsCappedWhateverItsFramingAndOneWithoutFramingIsRefused) {
  const std::string head = "POST /events HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  const std::string good = batchOf({event(1, "level_1_play")});
  // Good JSON all the way (a batch and then blanks), so only its size can refuse it.
  const std::string big = good + std::string(2 * kMaxBatchBytes, ' ');
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"chunked, over the cap", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked(big, 65536), 413},
      {"neither a length nor chunking", head + "Connection: close\r\n\r\n" + good, 411},
      {"a length over the cap, no body sent", head + "Content-Length: 1073741824\r\n\r\n", 413},
      {"over the cap, asking to continue", head + "Content-Length: 2097152\r\nExpect: 100-continue\r\n\r\n", 413},
      {"a length that is no number", head + "Content-Length: -5\r\n\r\n", 400},
      {"chunks on another method (never read)",
       "DELETE /events HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(big, 65536), 405},
      {"a method with no route", "PRI /events HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                     chunked(big, 65536), 405},
      {"chunked, within the cap", head + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked(good, 7), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const tooltest::HttpAnswer a = tooltest::rawExchange(port, c.request, 20, /*endSending=*/true);
    EXPECT_EQ(a.status, c.status) << a.body;
    // The one accepted request stands last in the table. Placed earlier, its event would still be
    // stored when the later refusals expect an empty store.
    EXPECT_EQ(stored().size(), c.status == 200 ? 1u : 0u);
  }
}

// A store that cannot keep a batch now (a full disk, a server away).
struct FailingStore final : Store {
  // Refuses each batch with a fixed reason, which the test below looks for in the answer's body.
  bool store(const std::vector<Event>&, std::string& error) override {
    error = "disk full";
    return false;
  }
  bool readAll(std::vector<Event>&, std::string&) override { return true; }
  std::string describe() const override { return "failing"; }
};

TEST_F(CollectorTest, AStoreThatFailsIsAnsweredWithARetryNeverAnAcknowledgement) {
  FailingStore failing;
  CollectorServer other(failing);
  const int otherPort = other.bind("127.0.0.1", 0);
  std::thread t([&] { other.run(); });
  httplib::Client c("127.0.0.1", otherPort);
  auto res = c.Post("/events", batchOf({event(1, "level_1_play")}), "application/json");
  // Stopped and joined before the first fatal check: an ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole process.
  other.stop();
  t.join();
  ASSERT_TRUE(res);
  // The game keeps a batch on anything but a 2xx, and drops it for good on most 4xx.
  EXPECT_EQ(res->status, 503) << res->body;
  EXPECT_NE(res->body.find("disk full"), std::string::npos);
  EXPECT_EQ(other.batchesStored, 0);
}

// Ties the game's side to the collector's: whatever fitEventName returns, parseBatch must take.
// The samples are overlong names, a two-byte character that a cut after byte 200 would split,
// control characters, and bytes that are not UTF-8. Those last would already throw in batchOf if
// they were not repaired.
TEST(CollectorLimits, EveryNameTheGameFitsIsTaken) {
  for (const std::string& raw : {std::string(10000, 'n'), "cp_icon_clk_" + std::string(250, 'a'),
                                 std::string(199, 'x') + "\xc3\xa9", std::string("ctl\t\n\x01\x7f"), std::string("bad\xff\xfe\xc3"),
                                 std::string(100, '\xff')}) {
    const BatchResult r = parseBatch(batchOf({event(1, sdk::analytics::fitEventName(raw))}));
    EXPECT_EQ(r.error, "") << raw;
  }
}

TEST(ReportFigures, FunnelTimesStopsFrameRatesPromotionsAndPlacementsFromKnownEvents) {
  const std::string a = std::string(32, 'a'), b = std::string(32, 'b');
  const int64_t day = 1798000000000;  // 2026-12-23 UTC
  std::vector<Event> events;
  int counter = 0;
  // The counter runs across both players, so each uid is unique, and the mode "played" makes the
  // events count under the default options.
  auto add = [&](const std::string& install, const std::string& session, const std::string& name, int64_t t) {
    events.push_back({install + "-" + std::to_string(++counter), install, session, name, t, "1.0", "linux-x86_64", "played"});
  };
  // Player a: level 1 in 10 s, level 2 failed then done in 30 s, and stops on level 3.
  add(a, "a1", "Level_No_1_Play", day);
  add(a, "a1", "FPS_60", day + 1000);
  add(a, "a1", "Level_No_1_Complete", day + 10000);
  add(a, "a1", "Level_No_2_Play", day + 20000);
  add(a, "a1", "Level_No_2_Fail", day + 25000);
  add(a, "a1", "Retry_Btn_clicked", day + 26000);
  add(a, "a1", "Level_No_2_Play", day + 27000);
  add(a, "a1", "Level_No_2_Complete", day + 57000);
  add(a, "a1", "Level_No_3_Play", day + 60000);
  add(a, "a1", "cp_icon_clk_com.zk.busdriver", day + 61000);
  // Player b, the next day: level 1 in 20 s, and stops on level 2 after failing it.
  add(b, "b1", "Level_No_1_Play", day + 86400000);
  add(b, "b1", "FPS_30", day + 86401000);
  add(b, "b1", "Level_No_1_Complete", day + 86420000);
  add(b, "b1", "Level_No_2_Play", day + 86430000);
  add(b, "b1", "Level_No_2_Fail", day + 86440000);
  add(b, "b1", "cp_inter_Impr_com.zk.busdriver", day + 86441000);
  add(b, "b2", "settings_btn_click", day + 86500000);
  std::reverse(events.begin(), events.end());  // the figures must not depend on the order read

  // Levels are numbered from 1 in the event names but indexed from 0 in the figures, so levels[0]
  // is level 1.
  const Figures f = computeFigures(events, "test");
  EXPECT_EQ(f.players, 2);
  EXPECT_EQ(f.sessions, 3);
  EXPECT_EQ(f.events, 17);
  const auto& l1 = f.levels[0];
  const auto& l2 = f.levels[1];
  const auto& l3 = f.levels[2];
  EXPECT_EQ(l1.playersStarted, 2);
  EXPECT_EQ(l1.playersCompleted, 2);
  EXPECT_EQ(l1.playersFailed, 0);
  EXPECT_EQ(l2.playersStarted, 2);
  EXPECT_EQ(l2.playersCompleted, 1);
  // Player a counts as failed here although a later try succeeded. Plays and failures count events
  // instead of players: a played level 2 twice and b once, which makes 3.
  EXPECT_EQ(l2.playersFailed, 2);
  EXPECT_EQ(l2.plays, 3);
  EXPECT_EQ(l2.failures, 2);
  EXPECT_EQ(l3.playersStarted, 1);
  EXPECT_EQ(l2.playersStoppedHere, 1) << "b";
  EXPECT_EQ(l3.playersStoppedHere, 1) << "a";
  EXPECT_EQ(l1.playersStoppedHere, 0);
  EXPECT_EQ(l1.seconds, (std::vector<double>{10, 20}));
  EXPECT_DOUBLE_EQ(quantile(l1.seconds, .5), 15);
  // Player a's level 2 runs from the second play at 27 s to the completion at 57 s. Counting from
  // the first play at 20 s would give 37.
  EXPECT_EQ(l2.seconds, (std::vector<double>{30})) << "timed from the play that led to the completion";
  EXPECT_EQ(f.frameRates, (std::map<int, long>{{30, 1}, {60, 1}}));
  EXPECT_EQ(f.promotions.at("com.zk.busdriver").iconTaps, 1);
  EXPECT_EQ(f.promotions.at("com.zk.busdriver").interstitialsShown, 1);
  // Worked out from the game events, not from ad events: two failures, three completions, one
  // retry tap and one settings tap. The promoted interstitial adds nothing here.
  EXPECT_EQ(f.interstitials, (std::map<std::string, long>{
                                 {"Game_Over", 2}, {"Level_Complete", 3}, {"RetryBtn", 1}, {"Settings", 1}}));
  // Days are UTC. Session a1 falls on the 23rd; b1 and b2, a day later, fall on the 24th.
  EXPECT_EQ(f.sessionsPerDay, (std::map<std::string, long>{{"2026-12-23", 1}, {"2026-12-24", 2}}));
  const std::string html = reportHtml(f);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("Level funnel"), std::string::npos);
}

TEST_F(CollectorTest, TheRunsModeIsStoredAndAnOlderFileGainsItsColumn) {
  json scripted = event(1, "level_1_play");
  scripted["mode"] = "scripted";
  ASSERT_EQ(post(batchOf({scripted, event(2, "level_1_complete")}))->status, 200);
  const auto all = stored();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].mode, "scripted");
  EXPECT_EQ(all[1].mode, "") << "a game that does not say stores no mode";
  EXPECT_EQ(modeOf(all[1]), "unknown");

  // A file written before the mode was kept: its rows read as unknown, new rows keep theirs.
  const std::string old = (dir / "old.sqlite").string();
  sqlite3* db = nullptr;
  // Built with plain SQL so that the table really lacks the mode column. Opening it as a store has
  // to add the column without losing the row.
  ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE events (uid TEXT PRIMARY KEY, install TEXT NOT NULL, session TEXT NOT NULL,"
                         " name TEXT NOT NULL, time INTEGER NOT NULL, version TEXT NOT NULL, platform TEXT NOT NULL,"
                         " received INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;"
                         "INSERT INTO events(uid, install, session, name, time, version, platform)"
                         " VALUES ('i-1', 'i', 's', 'GameLaunch', 5, '1.0', 'linux');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  std::string error;
  auto reopened = openSqliteStore(old, error);
  ASSERT_TRUE(reopened) << error;
  ASSERT_TRUE(reopened->store({{"i-2", "i", "s", "level_1_play", 6, "1.0", "linux", "played"}}, error)) << error;
  std::vector<Event> rows;
  ASSERT_TRUE(reopened->readAll(rows, error)) << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].mode, "");
  EXPECT_EQ(rows[1].mode, "played");
}

// Holds one player for each kind of run, each with a single session. Under the default options
// only p's three events count, while sessionsByMode still lists what was left out.
TEST(ReportFigures, OnlyPlayedRunsCountUnlessAskedAndFrameRatesOnlyEverFromPlayedRuns) {
  const int64_t t = 1798000000000;
  std::vector<Event> events;
  int counter = 0;
  auto add = [&](const std::string& install, const std::string& name, const std::string& mode, int64_t at) {
    events.push_back({install + "-" + std::to_string(++counter), install, install + "s", name, at, "1.0", "linux", mode});
  };
  add("p", "Level_No_1_Play", "played", t);
  add("p", "FPS_58", "played", t + 1);
  add("p", "Level_No_1_Complete", "played", t + 3000);
  // A bot finishing level 1 in a fraction of a second and reporting a rate it never drew.
  add("s", "Level_No_1_Play", "scripted", t);
  add("s", "FPS_60", "scripted", t + 1);
  add("s", "Level_No_1_Complete", "scripted", t + 290);
  add("h", "Level_No_1_Play", "headless", t);
  add("h", "FPS_60", "headless", t + 1);
  add("u", "Level_No_1_Play", "", t);

  const Figures played = computeFigures(events, "test");
  EXPECT_EQ(played.players, 1);
  EXPECT_EQ(played.events, 3);
  EXPECT_EQ(played.levels[0].playersStarted, 1);
  EXPECT_EQ(played.levels[0].seconds, (std::vector<double>{3}));
  EXPECT_EQ(played.frameRates, (std::map<int, long>{{58, 1}}));
  const std::map<std::string, long> byMode = {{"headless", 1}, {"played", 1}, {"scripted", 1}, {"unknown", 1}};
  EXPECT_EQ(played.sessionsByMode, byMode);
  EXPECT_NE(reportHtml(played).find("Left out: 1 headless, 1 scripted, 1 unknown"), std::string::npos);

  const Figures all = computeFigures(events, "test", counting(true));
  EXPECT_EQ(all.players, 4);
  EXPECT_EQ(all.levels[0].playersStarted, 4);
  // The scripted run's 290 ms now join p's 3 s, sorted by length and not by arrival.
  EXPECT_EQ(all.levels[0].seconds, (std::vector<double>{0.29, 3}));
  EXPECT_EQ(all.frameRates, (std::map<int, long>{{58, 1}})) << "scripted and headless runs may have drawn nothing";
  EXPECT_EQ(all.sessionsByMode, byMode);
}

// Three players over a week, worked out by hand: retention, conversion, sessions and their length,
// interstitials per session, each by version and platform, and the same over one day.
class ReportPlayers : public ::testing::Test {
 protected:
  static constexpr int64_t kDay = 86400000, kD0 = 1797984000000;  // 2026-12-23 00:00 UTC
  // Milliseconds for a time on a day counted from the 23rd: at(1, 9, 1) is kD0 + 86,400,000 + 541
  // minutes, or 32,460,000 ms. The time of day stays small enough for int; the day part is 64-bit
  // through kDay.
  static constexpr int64_t at(int day, int h, int m, int s = 0) { return kD0 + day * kDay + ((h * 60 + m) * 60 + s) * 1000; }
  std::vector<Event> events;
  int counter = 0;
  void add(const std::string& install, const std::string& session, const std::string& name, int64_t t,
           const std::string& version, const std::string& platform) {
    events.push_back({install + "-" + std::to_string(++counter), install, session, name, t, version, platform, "played"});
  }
  void SetUp() override {
    // Version and platform are fixed per player so that the two groupings cut differently: a and b
    // share version 1.0, while b and c share linux-aarch64.
    auto a = [&](const char* s, const char* n, int64_t t) { add("a", s, n, t, "1.0", "linux-x86_64"); };
    auto b = [&](const char* s, const char* n, int64_t t) { add("b", s, n, t, "1.0", "linux-aarch64"); };
    auto c = [&](const char* s, const char* n, int64_t t) { add("c", s, n, t, "1.1", "linux-aarch64"); };
    // a: day 0 levels 1 and 2 done, level 3 started (600 s); back on day 1 (60 s) and day 7 (one event).
    a("a1", "Level_No_1_Play", at(0, 10, 0));
    a("a1", "Level_No_1_Complete", at(0, 10, 1));
    a("a1", "Level_No_2_Play", at(0, 10, 2));
    a("a1", "Level_No_2_Complete", at(0, 10, 5));
    a("a1", "Level_No_3_Play", at(0, 10, 10));
    a("a2", "Pause_Btn_Clicked", at(1, 9, 0));
    a("a2", "OnApplicationPause", at(1, 9, 1));
    a("a3", "GameLaunch", at(7, 8, 0));
    // b: day 0 only, level 1 failed then done, level 2 started (120 s).
    b("b1", "Level_No_1_Play", at(0, 11, 0));
    b("b1", "Level_No_1_Fail", at(0, 11, 0, 30));
    b("b1", "Level_No_1_Play", at(0, 11, 1));
    b("b1", "Level_No_1_Complete", at(0, 11, 1, 30));
    b("b1", "Level_No_2_Play", at(0, 11, 2));
    // c: first seen day 1 (30 s), back on day 2; taps a promoted game whose name is hostile to spreadsheets.
    c("c1", "Level_No_1_Play", at(1, 12, 0));
    c("c1", "OnApplicationPause", at(1, 12, 0, 30));
    c("c2", "settings_btn_click", at(2, 8, 0));
    c("c2", "cp_icon_clk_=evil,\"x", at(2, 8, 0));
  }
};

TEST_F(ReportPlayers, RetentionConversionSessionsAndInterstitialsByVersionAndPlatform) {
  const Figures f = computeFigures(events, "test");
  // Day 30 is after the last event (day 7): not known yet, which is not 0; nor is day 7 of day 1's cohort.
  ASSERT_EQ(f.retention.size(), 2u);
  // Of the two players first seen on the 23rd, only a returns, on days 1 and 7. For c, first seen
  // on the 24th, day 7 would be the 31st, after the last event, so it is -1 for unknown.
  const RetentionCohort d0 = f.retention.at("2026-12-23"), d1 = f.retention.at("2026-12-24");
  EXPECT_EQ((std::array<long, 4>{d0.installs, d0.day1, d0.day7, d0.day30}), (std::array<long, 4>{2, 1, 1, -1}));
  EXPECT_EQ((std::array<long, 4>{d1.installs, d1.day1, d1.day7, d1.day30}), (std::array<long, 4>{1, 1, -1, -1}));

  // The completed share divides by those who started the level, the reached share by all players.
  // Level 2 was started by a and b and completed by a: 1/2 and 2/3. Level 4 was started by nobody
  // and must give 0, not a division by zero.
  const std::array<double, 4> completed = {2.0 / 3, 0.5, 0, 0}, reached = {1, 2.0 / 3, 1.0 / 3, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(f.completedShare[i], completed[i]) << "level " << i + 1;
    EXPECT_DOUBLE_EQ(f.reachedShare[i], reached[i]) << "level " << i + 1;
  }
  // Sessions 600, 60, 0, 120, 30, 0 s; interstitials: three completions, a failure, pause, settings.
  EXPECT_EQ(f.summary.players, 3);
  EXPECT_EQ(f.summary.sessions, 6);
  EXPECT_DOUBLE_EQ(f.summary.sessionsPerPlayer, 2);
  // Sorted, the lengths are 0, 0, 30, 60, 120 and 600 s: the median is (30 + 60) / 2 = 45 and the
  // mean 810 / 6 = 135.
  EXPECT_DOUBLE_EQ(f.summary.sessionSecondsMedian, 45);
  EXPECT_DOUBLE_EQ(f.summary.sessionSecondsMean, 135);
  EXPECT_EQ(f.summary.interstitialRequests, 6);
  EXPECT_DOUBLE_EQ(f.summary.interstitialsPerSession, 1);
  ASSERT_EQ(f.byVersion.size(), 2u);
  // Version 1.0 has sessions of 0, 60, 120 and 600 s, so the median is 90 and the mean 780 / 4 =
  // 195. Its five interstitials over four sessions give 1.25.
  const Summary v10 = f.byVersion.at("1.0"), v11 = f.byVersion.at("1.1");
  EXPECT_EQ(v10.players, 2);
  EXPECT_EQ(v10.sessions, 4);
  EXPECT_DOUBLE_EQ(v10.sessionSecondsMedian, 90);
  EXPECT_DOUBLE_EQ(v10.sessionSecondsMean, 195);
  EXPECT_DOUBLE_EQ(v10.interstitialsPerSession, 1.25);
  EXPECT_EQ(v11.players, 1);
  EXPECT_DOUBLE_EQ(v11.interstitialsPerSession, 0.5);
  EXPECT_EQ(f.byPlatform.at("linux-x86_64").players, 1);
  EXPECT_EQ(f.byPlatform.at("linux-aarch64").players, 2);
  EXPECT_EQ(f.byPlatform.at("linux-aarch64").sessions, 3);

  const auto csv = figuresCsv(f);
  // An unknown day becomes an empty cell, so a spreadsheet does not take -1 for a count.
  EXPECT_EQ(csv.at("retention.csv"), "install_day,installs,day1,day7,day30\n2026-12-23,2,1,1,\n2026-12-24,1,1,,\n");
  const std::string& levels = csv.at("levels.csv");
  // The row ends with the completed share 1/2, the reached share 2/3 and 180 s, the time from a's
  // play at 10:02 to the completion at 10:05.
  EXPECT_NE(levels.find("\n2,2,1,0,1,2,1,0,0.5,0.666667,180\n"), std::string::npos) << levels;
  // The name =evil,"x gets an apostrophe in front, its quote doubled, and quotes around the whole
  // because of the comma.
  EXPECT_NE(csv.at("promotions.csv").find("\n\"'=evil,\"\"x\",1,0,0,0\n"), std::string::npos)
      << "quoted, and never a formula: " << csv.at("promotions.csv");
  // Player c's two sessions last 30 and 0 s, so median and mean are both 15.
  EXPECT_NE(csv.at("players.csv").find("\nversion,1.1,1,2,2,15,15,1,0.5,0\n"), std::string::npos) << csv.at("players.csv");
  for (const char* table : {"levels.csv", "retention.csv", "players.csv", "interstitials.csv", "frame-rates.csv",
                            "promotions.csv", "sessions-per-day.csv"})
    EXPECT_NE(reportHtml(f).find(std::string("href=\"") + table + "\""), std::string::npos) << table;
}

// The range limits which events are counted, but first-seen days come from the whole list. Player
// a is therefore active on the 24th without joining that day's cohort. The four events are two
// from a2 and two from c1.
TEST_F(ReportPlayers, ADayRangeCountsItsOwnEventsAndTheCohortsThatStartedInIt) {
  const Figures f = computeFigures(events, "test", counting(false, "2026-12-24", "2026-12-24"));
  EXPECT_EQ(f.players, 2) << "a came back that day, c came first";
  EXPECT_EQ(f.sessions, 2);
  EXPECT_EQ(f.levels[0].playersStarted, 1);
  EXPECT_EQ(f.events, 4);
  // c's cohort, seen coming back on day 2 although that day is outside the range.
  ASSERT_EQ(f.retention.size(), 1u);
  EXPECT_EQ(f.retention.at("2026-12-24").day1, 1);
  EXPECT_EQ(computeFigures(events, "test", counting(false, "2026-12-25")).players, 2) << "a on day 7, c on day 2";
  EXPECT_EQ(computeFigures(events, "test", counting(false, "", "2026-12-22")).events, 0);

  // A day must exist in the calendar, leap years included, and be written in full with leading
  // zeros and nothing after it.
  for (const auto& [day, ok] : std::vector<std::pair<std::string, bool>>{
           {"2026-12-24", true}, {"2028-02-29", true}, {"2026-02-30", false}, {"2026-1-03", false},
           {"2026-12-24x", false}, {"", false}, {"24-12-2026", false}})
    EXPECT_EQ(isDay(day), ok) << day;
}
