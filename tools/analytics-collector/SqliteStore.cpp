// The default store: one SQLite file, written ahead (WAL) so readers never block the collector,
// one transaction per batch, and the uid as primary key so a resent event is ignored.
#include <sqlite3.h>

#include "tools/analytics-collector/Store.h"

namespace collector {

namespace {

// Keeps events as rows of one table and turns those rows back into events. init must succeed
// before store is called: it creates or upgrades the table and prepares the single insert
// statement that store binds anew for each event. Failures come back as false with SQLite's
// message in error, and a batch that fails partway is rolled back so the connection can begin the
// next one.
class SqliteStore final : public Store {
 public:
  SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  ~SqliteStore() override {
    // The statement goes first, since sqlite3_close refuses a connection with unfinalized
    // statements; finalizing null is harmless, which covers an init that failed early.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  bool init(std::string& error) {
    // The index on time also carries uid, the key of this rowid-less table, so readAll's order by
    // time, then uid can follow it without a sort.
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS events ("
        "  uid TEXT PRIMARY KEY, install TEXT NOT NULL, session TEXT NOT NULL, name TEXT NOT NULL,"
        "  time INTEGER NOT NULL, version TEXT NOT NULL, platform TEXT NOT NULL,"
        "  received INTEGER NOT NULL DEFAULT (CAST(strftime('%s','now') AS INTEGER)),"
        "  mode TEXT NOT NULL DEFAULT ''"
        ") WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS events_by_time ON events(time);";
    if (!exec(schema, error)) return false;
    // A file of a build that did not keep the mode gains the column; its rows read as unknown.
    bool hasMode = false;
    if (!eachRow("SELECT name FROM pragma_table_info('events')", [&](sqlite3_stmt* q) {
          hasMode = hasMode || text(q, 0) == "mode";
        }, error))
      return false;
    if (!hasMode && !exec("ALTER TABLE events ADD COLUMN mode TEXT NOT NULL DEFAULT ''", error)) return false;
    // Prepared after the column check, because the statement names mode and would not compile
    // against a table lacking it.
    if (sqlite3_prepare_v2(db_,
                           "INSERT OR IGNORE INTO events(uid, install, session, name, time, version, platform, mode)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                           -1, &insert_, nullptr) != SQLITE_OK)
      return fail(error);
    sqlite3_busy_timeout(db_, 5000);
    return true;
  }

  bool store(const std::vector<Event>& batch, std::string& error) override {
    // IMMEDIATE takes the write lock up front, so the wait for another writer happens here and not
    // halfway through the batch.
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    for (const Event& e : batch) {
      sqlite3_reset(insert_);
      bindText(1, e.uid);
      bindText(2, e.install);
      bindText(3, e.session);
      bindText(4, e.name);
      sqlite3_bind_int64(insert_, 5, e.timeMs);
      bindText(6, e.version);
      bindText(7, e.platform);
      bindText(8, e.mode);
      // A uid already stored also ends in SQLITE_DONE, because OR IGNORE skips the row; another
      // result gives up the whole batch.
      if (sqlite3_step(insert_) != SQLITE_DONE) {
        // Read before the rollback, whose own result would replace the message on the connection.
        fail(error);
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
      }
    }
    if (exec("COMMIT", error)) return true;
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then be refused.
    std::string ignored;
    exec("ROLLBACK", ignored);
    return false;
  }

  bool readAll(std::vector<Event>& out, std::string& error) override {
    return eachRow("SELECT uid, install, session, name, time, version, platform, mode FROM events ORDER BY time, uid",
                   [&](sqlite3_stmt* q) {
                     out.push_back({text(q, 0), text(q, 1), text(q, 2), text(q, 3), sqlite3_column_int64(q, 4),
                                    text(q, 5), text(q, 6), text(q, 7)});
                   },
                   error);
  }

  std::string describe() const override { return "SQLite " + path_; }

 private:
  bool exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
  }
  bool fail(std::string& error) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  static std::string text(sqlite3_stmt* q, int col) {
    // Fetched before the byte count, so that the count is of the UTF-8 text; a NULL column becomes
    // an empty string.
    const unsigned char* t = sqlite3_column_text(q, col);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(q, col))) : std::string();
  }
  template <class Row>
  bool eachRow(const char* sql, Row&& row, std::string& error) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &q, nullptr) != SQLITE_OK) return fail(error);
    int rc;
    while ((rc = sqlite3_step(q)) == SQLITE_ROW) row(q);
    sqlite3_finalize(q);
    return rc == SQLITE_DONE || fail(error);
  }
  void bindText(int index, const std::string& s) {
    sqlite3_bind_text(insert_, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
  }

  sqlite3* db_;
  sqlite3_stmt* insert_ = nullptr;
  std::string path_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; it holds the message and still
    // has to be closed.
    error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store owns db, so a failed init closes it through the destructor.
  auto store = std::make_unique<SqliteStore>(db, path);
  if (!store->init(error)) {
    error = path + ": " + error;
    return nullptr;
  }
  return store;
}

}  // namespace collector
