/*
 * Receives batches over HTTP and maps each outcome to a status: 400 for a batch parseBatch
 * refuses, 503 when the store fails, 200 once the events are in. The constructor sets limits and
 * routes; after that the order is bind, then run, which blocks, then stop from another thread. The
 * library runs handlers on several threads, so the counters are atomic and the store is used under
 * a mutex.
 */
#include "tools/analytics-collector/CollectorServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdio>

#include "tools/analytics-collector/Batch.h"

namespace collector {

namespace {

// Below status 300 the message is sent as it is, so it must already be JSON. From 300 up it
// becomes the text of "error", with quotes and backslashes escaped and control characters turned
// into spaces.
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

CollectorServer::CollectorServer(Store& store) : store_(store), http_(std::make_unique<httplib::Server>()) {
  http_->set_payload_max_length(kMaxBatchBytes);
  http_->set_read_timeout(10);
  http_->set_write_timeout(10);
  http_->set_keep_alive_timeout(2);  // a stop waits for idle clients: keep it short
  http_->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  http_->Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
    BatchResult batch = parseBatch(req.body);
    if (!batch.error.empty()) {
      ++batchesRefused;
      if (verbose_) std::fprintf(stderr, "analytics-collector: refused a batch: %s\n", batch.error.c_str());
      return answer(res, 400, batch.error);
    }
    std::string error;
    bool stored;
    {
      // Parsing stays outside the lock, so a large batch holds up other uploads only while it is
      // being stored.
      std::lock_guard lock(storeMutex_);
      stored = store_.store(batch.events, error);
    }
    if (!stored) {
      std::fprintf(stderr, "analytics-collector: cannot store a batch: %s\n", error.c_str());
      return answer(res, 503, "cannot store the batch now: " + error);
    }
    ++batchesStored;
    // Counts what arrived: an event sent twice adds two.
    eventsReceived += long(batch.events.size());
    if (verbose_) std::fprintf(stderr, "analytics-collector: stored %zu event(s)\n", batch.events.size());
    answer(res, 200, "{\"stored\":" + std::to_string(batch.events.size()) + "}");
  });
  // A body over the limit is answered by the library before any handler runs.
  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library also calls this for the 400 and 503 answers above, whose bodies must stay as
    // they are.
    if (res.status == 413) answer(res, 413, "batch over " + std::to_string(kMaxBatchBytes) + " bytes");
  });
}

// Defined here because the header only declares httplib::Server, and unique_ptr needs the whole
// type to delete it.
CollectorServer::~CollectorServer() = default;

int CollectorServer::bind(const std::string& host, int port) {
  // Address reuse only: the library's default SO_REUSEPORT would let two collectors share a port.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  if (port == 0) return http_->bind_to_any_port(host.c_str());
  return http_->bind_to_port(host.c_str(), port) ? port : -1;
}

bool CollectorServer::run() { return http_->listen_after_bind(); }

void CollectorServer::stop() { http_->stop(); }

}  // namespace collector
