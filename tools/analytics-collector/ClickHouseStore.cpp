// The store for when a publisher outgrows one machine: a ClickHouse server over its HTTP
// interface. Rows go in as JSONEachRow into a ReplacingMergeTree keyed by uid, so a resent event
// collapses into the first; reads ask for FINAL, which applies that before answering.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "tools/analytics-collector/Store.h"

namespace collector {

namespace {

using nlohmann::json;

// Inserts leave out `received`, so the server fills it in. IF NOT EXISTS lets this run at each
// opening.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS events (uid String, install String, session String, name String, time Int64,"
    " version String, platform String, received DateTime DEFAULT now())"
    " ENGINE = ReplacingMergeTree() ORDER BY uid";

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
    std::string answer;
    return query(kCreateTable, "", answer, error);
  }

  // Sends the whole batch as one INSERT. dump() without an indent writes no line breaks and
  // escapes those inside strings, so each event stays on its own line, as JSONEachRow needs.
  bool store(const std::vector<Event>& batch, std::string& error) override {
    std::string rows;
    for (const Event& e : batch)
      rows += json{{"uid", e.uid}, {"install", e.install}, {"session", e.session}, {"name", e.name},
                   {"time", e.timeMs}, {"version", e.version}, {"platform", e.platform}}.dump() + "\n";
    std::string answer;
    return query("INSERT INTO events (uid, install, session, name, time, version, platform) FORMAT JSONEachRow",
                 rows, answer, error);
  }

  // Appends to `out` without clearing it, and a row that is not JSON ends the read with the
  // earlier rows already there, so use `out` only after true.
  bool readAll(std::vector<Event>& out, std::string& error) override {
    std::string answer;
    if (!query("SELECT uid, install, session, name, time, version, platform FROM events FINAL"
               " ORDER BY time, uid FORMAT JSONEachRow",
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
      // Takes both forms: "1700000000000" and 1700000000000 give the same time.
      const int64_t time = t.is_string() ? std::stoll(t.get<std::string>()) : t.get<int64_t>();
      out.push_back({row["uid"], row["install"], row["session"], row["name"], time, row["version"], row["platform"]});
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
