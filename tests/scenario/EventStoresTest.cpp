// The collector's two stores agree on a repeated event id: each keeps the first copy (the one the
// game was told was stored) and reads every event once; ClickHouse before its parts are merged
// (only its reader collapses the copies then) and after (its merges must keep the same copy).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "tests/scenario/CollectorRun.h"
#include "tools/analytics-collector/Store.h"

namespace {

namespace fs = std::filesystem;
using collector::Event;

// Every uid here is this 32-character prefix, a dash and a counter. namesByUid cuts off the first
// 33 characters, so rows inserted by hand must use the same form.
const std::string kInstall(32, 'f');

// Two events with the same counter differ only in name, so the name that is read back tells which
// copy survived. The time follows the counter: event(1, ...) gets 1798000000001.
Event event(int counter, const std::string& name) {
  return {kInstall + "-" + std::to_string(counter), kInstall, "s1", name, 1798000000000 + counter, "1.0", "linux-x86_64", ""};
}

// Maps the counter part of each uid to the stored name. emplace refuses a key it already holds, so
// a uid read twice fails the test instead of silently overwriting the first name.
std::map<std::string, std::string> namesByUid(collector::Store& store) {
  std::vector<Event> all;
  std::string error;
  EXPECT_TRUE(store.readAll(all, error)) << error;
  std::map<std::string, std::string> out;
  for (const Event& e : all) EXPECT_TRUE(out.emplace(e.uid.substr(kInstall.size() + 1), e.name).second) << "read twice: " << e.uid;
  return out;
}

// Needs an empty store, since the whole content is compared with the expected map. The check runs
// before and after `merge`, so a wrong copy can be traced to the reader or to the merge.
void expectFirstCopiesKept(collector::Store& store, const std::function<void()>& merge) {
  std::string error;
  ASSERT_TRUE(store.store({event(1, "first"), event(2, "first")}, error)) << error;
  // A batch sent again because its answer was lost, with a copy that differs.
  ASSERT_TRUE(store.store({event(1, "resent"), event(3, "first")}, error)) << error;
  // Both copies carry the same time as well, so only their position in the batch tells which is
  // first.
  ASSERT_TRUE(store.store({event(4, "first"), event(4, "same batch")}, error)) << error;
  const std::map<std::string, std::string> expected = {{"1", "first"}, {"2", "first"}, {"3", "first"}, {"4", "first"}};
  EXPECT_EQ(namesByUid(store), expected);
  merge();
  EXPECT_EQ(namesByUid(store), expected) << "after merging";
}

class EventStores : public ::testing::Test {
 protected:
  // The process id and the test name keep tests that run at the same time out of each other's
  // folders.
  fs::path dir = fs::temp_directory_path() / ("event-stores-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
};

TEST_F(EventStores, SqliteKeepsTheFirstCopyOfARepeatedId) {
  std::string error;
  auto store = collector::openSqliteStore((dir / "events.sqlite").string(), error);
  ASSERT_TRUE(store) << error;
  expectFirstCopiesKept(*store, [] {});
}

TEST_F(EventStores, ClickHouseKeepsTheFirstCopyOfARepeatedIdBeforeAndAfterMerging) {
  // The server is local to the test body, so it is stopped before TearDown removes its folder.
  SM_START_CLICKHOUSE_OR_SKIP(server, dir);
  std::string error;
  auto store = collector::openClickHouseStore(server.url(), error);
  ASSERT_TRUE(store) << error;
  // Parts stay apart until the test merges them, so the reader alone must collapse the copies.
  ASSERT_TRUE(server.query("SYSTEM STOP MERGES"));
  expectFirstCopiesKept(*store, [&] {
    // Merging has to be allowed again first, because OPTIMIZE is itself a merge.
    ASSERT_TRUE(server.query("SYSTEM START MERGES"));
    ASSERT_TRUE(server.query("OPTIMIZE TABLE events FINAL"));
  });
}

TEST_F(EventStores, AClickHouseTableOfAnEarlierBuildKeepsItsEventsAndFromThenOnTheFirstCopy) {
  SM_START_CLICKHOUSE_OR_SKIP(server, dir);
  // Without a version column ReplacingMergeTree keeps the row inserted last, so with this engine
  // unchanged a merge would let "resent" replace "before".
  ASSERT_TRUE(server.query(
      "CREATE TABLE events (uid String, install String, session String, name String, time Int64, version String,"
      " platform String, received DateTime DEFAULT now()) ENGINE = ReplacingMergeTree() ORDER BY uid"));
  // The uid equals that of event(1, ...), so the later store call collides with this row.
  ASSERT_TRUE(server.query("INSERT INTO events (uid, install, session, name, time, version, platform) VALUES ('" +
                           kInstall + "-1', '" + kInstall + "', 's1', 'before', 1798000000001, '1.0', 'linux-x86_64')"));
  std::string error;
  auto store = collector::openClickHouseStore(server.url(), error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->store({event(1, "resent"), event(2, "first")}, error)) << error;
  ASSERT_TRUE(server.query("OPTIMIZE TABLE events FINAL"));
  EXPECT_EQ(namesByUid(*store), (std::map<std::string, std::string>{{"1", "before"}, {"2", "first"}}));
}

TEST_F(EventStores, AClickHouseTableWithoutTheRunsModeGainsItAndItsRowsReadAsUnknown) {
  SM_START_CLICKHOUSE_OR_SKIP(server, dir);
  // This table already has `earliness` but no column for the mode.
  ASSERT_TRUE(server.query(
      "CREATE TABLE events (uid String, install String, session String, name String, time Int64, version String,"
      " platform String, received DateTime DEFAULT now(), earliness UInt64) ENGINE = ReplacingMergeTree(earliness)"
      " ORDER BY uid"));
  ASSERT_TRUE(server.query("INSERT INTO events (uid, install, session, name, time, version, platform, earliness) VALUES ('" +
                           kInstall + "-1', '" + kInstall + "', 's1', 'before', 1798000000001, '1.0', 'linux-x86_64', 1)"));
  std::string error;
  auto store = collector::openClickHouseStore(server.url(), error);
  ASSERT_TRUE(store) << error;
  Event played = event(2, "after");
  played.mode = "played";
  ASSERT_TRUE(store->store({played}, error)) << error;
  std::vector<Event> all;
  ASSERT_TRUE(store->readAll(all, error)) << error;
  ASSERT_EQ(all.size(), 2u);
  // The indexes rely on the older row being read first; both its uid and its time are the lower
  // ones.
  EXPECT_EQ(all[0].mode, "");
  EXPECT_EQ(all[1].mode, "played");
  // A second start finds the column there already.
  EXPECT_TRUE(collector::openClickHouseStore(server.url(), error)) << error;
}

}  // namespace
