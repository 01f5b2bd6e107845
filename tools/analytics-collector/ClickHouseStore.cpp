// The store for when a publisher outgrows one machine: a ClickHouse server over its HTTP
// interface. Rows go in as JSONEachRow into a ReplacingMergeTree keyed by uid, so a resent event
// collapses into one copy; reads ask for FINAL, which applies that before answering. The copy kept
// is the first stored, the one the game was told was stored (as in SQLite): the table's version
// column counts down with the time a copy was stored, and the largest version wins.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <set>
#include <sstream>

#include "tools/analytics-collector/Store.h"

namespace collector {

namespace {

using nlohmann::json;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS events (uid String, install String, session String, name String, time Int64,"
    " version String, platform String, received DateTime DEFAULT now(), earliness UInt64, mode String DEFAULT '')"
    " ENGINE = ReplacingMergeTree(earliness) ORDER BY uid";
/// Where a table of earlier builds, which kept the last copy, is moved while its rows are copied.
constexpr const char* kOldTable = "events_kept_last_copy";
/// The columns every build's table has; the mode came later.
constexpr const char* kFirstColumns = "uid, install, session, name, time, version, platform";
constexpr const char* kColumns = "uid, install, session, name, time, version, platform, mode";

/// Larger for a copy stored earlier.
uint64_t earlinessNow() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  return std::numeric_limits<uint64_t>::max() - uint64_t(ns);
}

class ClickHouseStore final : public Store {
 public:
  // url_ is declared before client_ and so is built first, which baseOf(url_) relies on.
  explicit ClickHouseStore(std::string url) : url_(std::move(url)), client_(baseOf(url_)) {
    client_.set_connection_timeout(5);
    client_.set_read_timeout(60);
    client_.set_write_timeout(60);
  }

  // The one path to the server: the statement travels in the URL and the rows, if there are any,
  // in the body. It is POST throughout, because ClickHouse treats GET as read-only and would
  // refuse the table and the inserts. `answer` is set only on success, `error` only on failure.
  bool query(const std::string& sql, const std::string& body, std::string& answer, std::string& error) {
    const std::string path = "/?query=" + httplib::detail::encode_query_param(sql);
    auto res = client_.Post(path.c_str(), body, "text/plain");
    if (!res) {
      error = "ClickHouse at " + url_ + " did not answer (" + httplib::to_string(res.error()) + ")";
      return false;
    }
    if (res->status != 200) {
      // ClickHouse explains a failed statement in the body; the cut at 300 bytes keeps the message
      // short.
      error = "ClickHouse answered " + std::to_string(res->status) + ": " + res->body.substr(0, 300);
      return false;
    }
    answer = std::move(res->body);
    return true;
  }

  bool init(std::string& error) {
    std::string columns;
    if (!query("SELECT name FROM system.columns WHERE database = currentDatabase() AND table = 'events'"
               " FORMAT TabSeparated",
               "", columns, error))
      return false;
    std::string answer;
    if (columns.empty()) return query(kCreateTable, "", answer, error);
    // A table of a build that did not keep the mode gains the column; its rows read as unknown.
    if (columns.find("earliness\n") != std::string::npos)
      return columns.find("mode\n") != std::string::npos ||
             query("ALTER TABLE events ADD COLUMN mode String DEFAULT ''", "", answer, error);
    // A table of an earlier build, which kept the last copy: its rows move into one that keeps the
    // first, each as the earliest copy there can be (a copy resent later must not replace it).
    const std::string moved = kOldTable, copied = std::string(kFirstColumns) + ", received";
    return query("RENAME TABLE events TO " + moved, "", answer, error) && query(kCreateTable, "", answer, error) &&
           query("INSERT INTO events (" + copied + ", earliness) SELECT " + copied + ", " +
                     std::to_string(std::numeric_limits<uint64_t>::max()) + " FROM " + moved + " FINAL",
                 "", answer, error) &&
           query("DROP TABLE " + moved, "", answer, error);
  }

  bool store(const std::vector<Event>& batch, std::string& error) override {
    // All copies of one insert share a version, and among equals the last would win: only the
    // first copy of a uid in the batch goes in.
    const uint64_t earliness = earlinessNow();
    std::set<std::string_view> seen;
    std::string rows;
    for (const Event& e : batch)
      if (seen.insert(e.uid).second)
        rows += json{{"uid", e.uid},         {"install", e.install},   {"session", e.session},
                     {"name", e.name},       {"time", e.timeMs},       {"version", e.version},
                     {"platform", e.platform}, {"mode", e.mode}, {"earliness", earliness}}.dump() + "\n";
    std::string answer;
    return query("INSERT INTO events (" + std::string(kColumns) + ", earliness) FORMAT JSONEachRow", rows, answer,
                 error);
  }

  bool readAll(std::vector<Event>& out, std::string& error) override {
    std::string answer;
    if (!query("SELECT " + std::string(kColumns) + " FROM events FINAL ORDER BY time, uid FORMAT JSONEachRow",
               "", answer, error))
      return false;
    std::istringstream lines(answer);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      json row = json::parse(line, nullptr, false);
      if (row.is_discarded()) {
        error = "ClickHouse sent a row that is not JSON";
        return false;
      }
      // 64-bit numbers come quoted unless the server is told otherwise.
      const json& t = row["time"];
      const int64_t time = t.is_string() ? std::stoll(t.get<std::string>()) : t.get<int64_t>();
      out.push_back({row["uid"], row["install"], row["session"], row["name"], time, row["version"], row["platform"], row["mode"]});
    }
    return true;
  }

  std::string describe() const override { return "ClickHouse " + url_; }

 private:
  static std::string baseOf(const std::string& url) {
    std::string base = url;
    const auto scheme = base.find("://");
    const auto slash = base.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (slash != std::string::npos) base.resize(slash);
    return base;
  }

  std::string url_;
  httplib::Client client_;
};

}  // namespace

std::unique_ptr<Store> openClickHouseStore(const std::string& url, std::string& error) {
  if (!url.starts_with("http://")) {
    error = "the ClickHouse address must be http://host:port/, not " + url;
    return nullptr;
  }
  auto store = std::make_unique<ClickHouseStore>(url);
  // Creating the table here makes an unreachable server fail at opening, not at the first batch.
  if (!store->init(error)) return nullptr;
  return store;
}

}  // namespace collector
