/*
 * Puts batch parsing and the store behind HTTP: a posted body is parsed, stored under a lock and
 * answered in JSON. A batch that fails its checks gets 400 and never reaches the store, while a
 * store failure gets 503. The store is borrowed, so it must outlive the server.
 */
#include "tools/analytics-collector/CollectorServer.h"

#include <httplib.h>

#include <cstdio>

#include "tools/analytics-collector/Batch.h"
#include "tools/common/GuardedHttpServer.h"

namespace collector {

namespace {

// A success message is sent as it stands and must already be JSON. Error text is wrapped and
// escaped: a quote gains a backslash, and a control character becomes a space.
void answer(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  std::string escaped;
  for (char c : message) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  }
  res.set_content(status < 300 ? message : "{\"error\":\"" + escaped + "\"}", "application/json");
}

}  // namespace

CollectorServer::CollectorServer(Store& store) : store_(store) {
  tools::ServerLimits limits;
  limits.maxBodyBytes = kMaxBatchBytes;
  http_ = std::make_unique<tools::GuardedHttpServer>(limits);
  // Gives the HTTP layer's own refusals the same JSON form as those of takeBatch().
  http_->setRefusal([](httplib::Response& res, int status, const std::string& why) { answer(res, status, why); });
  http_->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  http_->Post("/events", [this](const httplib::Request&, const std::string& body, httplib::Response& res) {
    takeBatch(body, res);
  });
}

CollectorServer::~CollectorServer() = default;

void CollectorServer::takeBatch(const std::string& body, httplib::Response& res) {
  BatchResult batch = parseBatch(body);
  if (!batch.error.empty()) {
    ++batchesRefused;
    if (verbose_) std::fprintf(stderr, "analytics-collector: refused a batch: %s\n", batch.error.c_str());
    return answer(res, 400, batch.error);
  }
  std::string error;
  bool stored;
  {
    // One batch at a time enters the store; parsing and answering stay outside the lock.
    std::lock_guard lock(storeMutex_);
    stored = store_.store(batch.events, error);
  }
  if (!stored) {
    std::fprintf(stderr, "analytics-collector: cannot store a batch: %s\n", error.c_str());
    return answer(res, 503, "cannot store the batch now: " + error);
  }
  ++batchesStored;
  // Counts events as sent, so a batch sent again counts again even where the store keeps one copy.
  eventsReceived += long(batch.events.size());
  if (verbose_) std::fprintf(stderr, "analytics-collector: stored %zu event(s)\n", batch.events.size());
  answer(res, 200, "{\"stored\":" + std::to_string(batch.events.size()) + "}");
}

int CollectorServer::bind(const std::string& host, int port) { return http_->bind(host, port); }

bool CollectorServer::run() { return http_->run(); }

void CollectorServer::stop() { http_->stop(); }

bool CollectorServer::running() const { return http_->running(); }

}  // namespace collector
