#pragma once
// Where the collector keeps events: an embedded SQLite file by default, or a ClickHouse server
// over its HTTP interface. Both are idempotent by event uid: a resent batch stores nothing twice, and
// of two copies of one uid the first stored is kept.
#include <memory>
#include <string>
#include <vector>

#include "tools/analytics-collector/Event.h"

namespace collector {

class Store {
 public:
  virtual ~Store() = default;
  /// Stores the batch as a whole (all or nothing). False with `error` when it could not; the
  /// batch is then not stored and the game sends it again.
  virtual bool store(const std::vector<Event>& batch, std::string& error) = 0;
  /// Every stored event, oldest first (by time, then uid), each once.
  virtual bool readAll(std::vector<Event>& out, std::string& error) = 0;
  /// "SQLite FILE" or "ClickHouse URL", for logs and the report.
  virtual std::string describe() const = 0;
};

/// Opens (creating when missing) the SQLite database file at `path`.
std::unique_ptr<Store> openSqliteStore(const std::string& path, std::string& error);
/// Connects to the ClickHouse server at `url` (http://host:port/) and creates the events table
/// when it is missing.
std::unique_ptr<Store> openClickHouseStore(const std::string& url, std::string& error);

}  // namespace collector
