#pragma once
// The collector's HTTP side: POST /events takes one batch, checks it whole, stores it and only
// then answers 200; a bad batch gets a 4xx and changes nothing; a store that fails answers 503
// so the game keeps the batch and sends it again. It serves through the guarded server, which
// caps every body at the batch limit whatever its framing.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "tools/analytics-collector/Store.h"

namespace httplib {
struct Response;
}
namespace tools {
class GuardedHttpServer;
}

namespace collector {

class CollectorServer {
 public:
  explicit CollectorServer(Store& store);
  ~CollectorServer();

  /// Binds to `host`:`port` (0: a free port); returns the port, or -1.
  int bind(const std::string& host, int port);
  /// Serves until stop(); false when the server could not run.
  bool run();
  void stop();
  /// Whether run() is serving.
  bool running() const;
  void setVerbose(bool verbose) { verbose_ = verbose; }
  /// The answer to one body posted to /events (the benchmark serves it through other servers).
  void takeBatch(const std::string& body, httplib::Response& res);

  std::atomic<long> batchesStored{0}, eventsReceived{0}, batchesRefused{0};

 private:
  Store& store_;
  std::mutex storeMutex_;  // one batch at a time: each is one transaction
  std::unique_ptr<tools::GuardedHttpServer> http_;
  bool verbose_ = false;
};

}  // namespace collector
