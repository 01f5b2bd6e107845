// What reaches the collector when something in the way fails: a catalogue entry whose name makes
// event names longer than the collector takes (its batch was refused and sent again forever, so
// nothing after it ever arrived), and a collector whose store fails for a while (its batches must
// stay on the device until they are stored, in SQLite and in ClickHouse alike).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "tests/scenario/CollectorRun.h"
#include "tests/scenario/GameRun.h"
#include "tests/scenario/StoredEvents.h"
#include "tools/analytics-collector/Store.h"

namespace {

namespace fs = std::filesystem;
using namespace scenario;

class AnalyticsDelivery : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("analytics-delivery-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string dataDir = (dir / "data").string();
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  std::vector<collector::Event> readAll(collector::Store& store) {
    std::vector<collector::Event> all;
    std::string error;
    EXPECT_TRUE(store.readAll(all, error)) << error;
    return all;
  }

  // Two starts of the game on one data folder against a collector whose store `breakStore` makes
  // fail (and `mendStore` mends) between them: nothing is lost or stored twice.
  void playWhileTheStoreFails(const std::vector<std::string>& storeArgs, collector::Store& reader,
                              const std::function<bool()>& breakStore, const std::function<bool()>& mendStore) {
    CollectorProcess collector{storeArgs, (dir / "collector.log").string()};
    ASSERT_TRUE(collector.start()) << "collector log: " << collector.log;
    ASSERT_TRUE(breakStore());
    const std::vector<std::string> args = {"--analytics-collector", collector.url(), "--data-dir", dataDir};
    std::vector<GameRun> runs;
    runs.push_back(runGame("store-fails", "until scene Menus 60\ntap SettingsBtn\nwait 5\nquit\n", "", args));
    EXPECT_GT(failedUploads(runs[0], collector.url()), 0) << "no upload met the failing store";
    for (const auto* h : runs[0].ofType("http"))
      EXPECT_FALSE(h->value("url", "") == collector.url() && h->value("status", 0) / 100 == 2) << "taken: " << *h;
    ASSERT_TRUE(mendStore());
    runs.push_back(runGame("store-mended", "wait 40\nquit\n", "", args));
    for (const auto& run : runs) EXPECT_EQ(run.exitStatus, 0) << "trace in " << run.folder;
    EXPECT_EQ(failedUploads(runs[1], collector.url()), 0);
    expectEveryTracedEventStoredOnce(runs, readAll(reader), dataDir);
  }
};

TEST_F(AnalyticsDelivery, AHostileCatalogueNameNeitherBlocksNorLosesTheEventsAfterItsTap) {
  // The catalogue lists one game whose package name is 250 characters; its icon is there to tap.
  const fs::path catalogue = fs::path(SM_SOURCE_DIR) / "tests/fixtures/hostile/catalogue-250-char-package-name-blocks-analytics.json";
  const std::string package = nlohmann::json::parse(std::ifstream(catalogue))["Group1"][0];
  ASSERT_EQ(package.size(), 250u);
  const fs::path root = dir / "publisher";
  fs::create_directories(root / "CrossPromotion/Icons");
  fs::copy_file(catalogue, root / "CrossPromotion/MoreApps.json");
  fs::copy_file(fs::path(SM_PUBLISHER_BUILD_ROOT) / "CrossPromotion/Icons/com.zk.busdriver.png",
                root / "CrossPromotion/Icons" / (package + ".png"));
  const int publisherPort = freePort();
  pid_t publisher = spawn({SM_PUBLISHER_SERVER_EXE, "--port", std::to_string(publisherPort), "--root", root.string(),
                           "--root", SM_SOURCE_DIR "/assets/publisher"},
                          (dir / "publisher.log").string());
  ASSERT_TRUE(waitUntilAnswers(publisherPort, "/probe")) << tailOf(dir / "publisher.log");
  const std::string base = "http://127.0.0.1:" + std::to_string(publisherPort) + "/";

  const std::string db = (dir / "events.sqlite").string();
  CollectorProcess collector{{"--db", db}, (dir / "collector.log").string()};
  ASSERT_TRUE(collector.start()) << tailOf(collector.log);
  const std::string script =
      "until scene Menus 60\n"
      "until active CrossPromoCanvas/CrossPromoPanel/CrossPromoIcon 60\n"
      "tap CrossPromoIcon\n"
      "wait 2\n"
      "tap SettingsBtn\n"
      "wait 40\n"
      "quit\n";
  std::vector<GameRun> runs;
  runs.push_back(runGame("hostile-catalogue", script, "",
                         {"--analytics-collector", collector.url(), "--data-dir", dataDir, "--publisher-base", base,
                          "--probe", base + "probe"}));
  stop(publisher, SIGTERM);
  ASSERT_EQ(runs[0].exitStatus, 0) << "trace in " << runs[0].folder;
  std::string error;
  auto reader = collector::openSqliteStore(db, error);
  ASSERT_TRUE(reader) << error;
  const std::vector<collector::Event> stored = readAll(*reader);

  // The tap is reported, its name cut to what the collector takes, and what came after it arrived.
  const std::string tap = "cp_icon_clk_" + package;
  auto storedNamed = [&](auto&& match) { return std::count_if(stored.begin(), stored.end(), match); };
  EXPECT_EQ(storedNamed([&](const collector::Event& e) { return e.name == tap.substr(0, 200); }), 1)
      << tailOf(collector.log);
  EXPECT_EQ(storedNamed([&](const collector::Event& e) { return e.name == "settings_btn_click"; }), 1);
  expectEveryTracedEventStoredOnce(runs, stored, dataDir);
}

TEST_F(AnalyticsDelivery, SqliteStoreThatFailsKeepsItsBatchesOnTheDeviceUntilStored) {
  const std::string db = (dir / "events.sqlite").string();
  std::string error;
  auto reader = collector::openSqliteStore(db, error);
  ASSERT_TRUE(reader) << error;
  // The table moved away under the running collector: every insert fails until it is back.
  auto rename = [&](const char* sql) {
    sqlite3* other = nullptr;
    bool ok = sqlite3_open(db.c_str(), &other) == SQLITE_OK && sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(other);
    return ok;
  };
  playWhileTheStoreFails({"--db", db}, *reader, [&] { return rename("ALTER TABLE events RENAME TO events_away"); },
                         [&] { return rename("ALTER TABLE events_away RENAME TO events"); });
}

TEST_F(AnalyticsDelivery, ClickHouseStoreThatFailsKeepsItsBatchesOnTheDeviceUntilStored) {
  SM_START_CLICKHOUSE_OR_SKIP(server, dir);
  std::string error;
  auto reader = collector::openClickHouseStore(server.url(), error);
  ASSERT_TRUE(reader) << error;
  playWhileTheStoreFails({"--clickhouse", server.url()}, *reader,
                         [&] { return server.query("RENAME TABLE events TO events_away"); },
                         [&] { return server.query("RENAME TABLE events_away TO events"); });
}

}  // namespace
