#pragma once
// The HTTP server under publisher-server, sized for many parallel clients and
// guarded against slow ones. The library's defaults (a listen backlog of 5, one
// worker per core, five seconds of patience per read with no bound on a whole
// request) let a burst of clients wait seconds in the kernel's queue and let a
// few clients that trickle their request a byte at a time hold every worker.
// Here each connection gets deadlines of its own: silence while reading the
// request, the whole request, silence while writing the answer, the whole answer.
#include <httplib.h>

namespace publisher {

struct ServerLimits {
  /// Connections the kernel queues before they are accepted.
  int backlog = 1024;
  /// Connections served at once; a slow client holds one for at most `requestSeconds`.
  int workers = 64;
  /// Longest wait for the next bytes of a request, seconds (an idle connection is closed after it).
  /// The game sends from its frame loop, so a frame that stalls (a first-run bake) delays the
  /// bytes of a request it has already connected: under a second here cost it false
  /// "No Internet Connection" alerts. The workers outnumber the slow clients this must outlast.
  double readSilenceSeconds = 5.0;
  /// The request line and headers must have arrived this long after the connection was taken up.
  double requestSeconds = 8.0;
  /// Longest wait for a client to take more of the answer, seconds.
  double writeSilenceSeconds = 2.0;
  /// The whole answer must have been taken this long after the connection was taken up.
  double answerSeconds = 10.0;
};

class GuardedHttpServer : public httplib::Server {
 public:
  explicit GuardedHttpServer(const ServerLimits& limits = {});

  /// Binds `host`:`port` (0 picks a free port) with the full backlog; the port, or -1.
  int bindWithBacklog(const std::string& host, int port);
  const ServerLimits& limits() const { return limits_; }

 private:
  bool process_and_close_socket(socket_t sock) override;

  ServerLimits limits_;
};

}  // namespace publisher
