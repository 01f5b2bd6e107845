#pragma once
// The HTTP server under the local servers (publisher server, analytics collector), sized for many
// parallel clients and guarded against idle, slow and greedy ones. The library's own server gives
// every accepted connection a worker for as long as the connection lasts, so a hundred clients
// that connect and say nothing hold every worker for seconds each; it reads chunked and length-less
// bodies whole, however large.
//
// Here one thread watches every connection that is waiting for a request (its first, or its next
// on a kept-alive connection) and hands it to a worker only once bytes arrive; a waiting
// connection costs a descriptor and is closed after a short idle limit, and at the connection cap
// the one idle longest makes room for a new one. A worker holds a connection for one request at a
// time, with deadlines of its own: silence while reading, the whole request, silence while
// writing, the whole answer. Every body is capped whatever its framing (413), and a body with
// neither a length nor chunking is refused (411).
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace tools {

struct ServerLimits {
  /// Connections the kernel queues before they are accepted.
  int backlog = 1024;
  /// Requests served at once; a slow client holds one for at most `requestSeconds`.
  int workers = 64;
  /// Connections open at once, waiting or served (lowered to what the descriptor limit allows).
  int maxConnections = 4096;
  /// How long a new connection may wait before its first byte, seconds. The game sends from its
  /// frame loop, so a frame that stalls (a first-run bake) delays the bytes of a request it has
  /// already connected: under a second here cost it false "No Internet Connection" alerts.
  double firstByteSeconds = 5.0;
  /// How long a kept-alive connection may wait for its next request, seconds.
  double keepAliveSeconds = 2.0;
  /// Requests on one connection before it is closed.
  int maxRequestsPerConnection = 100;
  /// Longest wait for the next bytes of a request once it has started, seconds.
  double readSilenceSeconds = 5.0;
  /// The request, body included, must have arrived this long after its first byte.
  double requestSeconds = 8.0;
  /// Longest wait for a client to take more of the answer, seconds.
  double writeSilenceSeconds = 2.0;
  /// The whole answer must have been taken this long after the request's first byte.
  double answerSeconds = 10.0;
  /// Largest request body, bytes, after any transfer or content coding is undone.
  size_t maxBodyBytes = size_t(1) << 20;
};

class GuardedHttpServer : private httplib::Server {
 public:
  /// Answers a request whose body was read whole (at most `maxBodyBytes`).
  using BodyHandler = std::function<void(const httplib::Request&, const std::string& body, httplib::Response&)>;
  /// Writes the answer to a request refused by the guard (`status` 400, 411 or 413, why in words).
  using Refusal = std::function<void(httplib::Response&, int status, const std::string& why)>;

  explicit GuardedHttpServer(const ServerLimits& limits = {});
  ~GuardedHttpServer() override;

  using httplib::Server::Get;
  /// POST requests to paths matching `pattern`.
  GuardedHttpServer& Post(const std::string& pattern, BodyHandler handler);
  /// How refusals read (plain text by default).
  void setRefusal(Refusal refusal) { refusal_ = std::move(refusal); }
  /// Called once per answer written, from the worker that wrote it.
  void setLogger(httplib::Logger logger) { logger_ = std::move(logger); }

  /// Binds `host`:`port` (0 picks a free port) with the full backlog, address reuse only (the
  /// library's default SO_REUSEPORT lets a second server share a port the first still serves);
  /// the port, or -1.
  int bind(const std::string& host, int port);
  /// Serves until stop() (blocking); false when not bound.
  bool run();
  /// Stops serving: run() returns once the requests being served are answered. Also before run().
  void stop();
  /// Whether run() is serving.
  bool running() const { return running_; }
  const ServerLimits& limits() const { return limits_; }

 private:
  struct Waiting;
  void serve(int fd, int served);
  void handBack(int fd, int served);
  int checkFraming(const httplib::Request& req, httplib::Response& res);
  void refuse(httplib::Response& res, int status, const std::string& why);

  ServerLimits limits_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> stopping_{false}, running_{false};
  std::vector<std::pair<std::regex, BodyHandler>> postHandlers_;
  Refusal refusal_;
  httplib::Logger logger_;
  std::mutex handedBackMutex_;
  std::vector<std::pair<int, int>> handedBack_;  // (fd, requests served on it)
};

}  // namespace tools
