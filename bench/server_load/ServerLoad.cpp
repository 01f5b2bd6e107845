/*
 * Drives a server running in this process with real loopback sockets and reduces what its clients
 * saw to a set of figures. The measuring routine binds and starts the server on a thread,
 * surrounds it with idle and trickling connections, and then lets parallel clients send one
 * request per connection until time is up. The helper threads share a stop flag and atomic
 * counters, while clients keep their latencies to themselves and merge them under a mutex at the
 * end. The descriptor limit has to be raised before measuring, because both ends of every
 * connection count against the same process.
 */
#include "bench/server_load/ServerLoad.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace benchload {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kClientTimeoutSeconds = 5;
/// A slow client sends one byte of its request this often: never silent for long, never done.
constexpr auto kTrickleInterval = std::chrono::milliseconds(100);

// The socket is non-blocking in both modes; `blocking` only decides whether to wait for the
// connection to be established. Without it the returned descriptor may still be connecting.
// Returns -1 on failure, otherwise the caller must close the descriptor.
int connectTo(int port, bool blocking) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  if (!blocking) return fd;
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t len = sizeof error;
  // POLLOUT is raised for a failed connect as well as a successful one, so SO_ERROR has to be read
  // to tell them apart.
  if (::poll(&p, 1, int(kClientTimeoutSeconds * 1000)) != 1 ||
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// One request; true when a 200 answer arrived whole within the client's time-out.
bool exchange(int port, const std::string& request) {
  // One deadline covers connecting, sending and receiving, so a server that keeps sending a little
  // at a time cannot stretch a request by restarting the time-out.
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(kClientTimeoutSeconds));
  int fd = connectTo(port, true);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t at = 0; ok && at < request.size();) {
    pollfd p{fd, POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    ok = left > 0 && ::poll(&p, 1, int(left)) == 1;
    // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE would by
    // default end the whole benchmark.
    const ssize_t n = ok ? ::send(fd, request.data() + at, request.size() - at, MSG_NOSIGNAL) : -1;
    ok = n > 0 || (n < 0 && errno == EAGAIN);
    if (n > 0) at += size_t(n);
  }
  std::string answer;
  char buf[16384];
  // The answer ends when the server closes the connection, so the request must carry "Connection:
  // close". On a connection kept open this loop would run into the deadline and count an error.
  while (ok) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) != 1) {
      ok = false;
      break;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EAGAIN) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    answer.append(buf, size_t(n));
  }
  ::close(fd);
  return ok && answer.rfind("HTTP/1.1 200", 0) == 0 && answer.find("\r\n\r\n") != std::string::npos;
}

// Nearest rank on an ascending list: with 10 samples and q = 0.99, 9 * 0.99 + 0.5 = 9.41 picks
// index 9, the largest.
double percentile(const std::vector<float>& sorted, double q) {
  if (sorted.empty()) return 0;
  size_t i = std::min(sorted.size() - 1, size_t(q * double(sorted.size() - 1) + 0.5));
  return sorted[i];
}

}  // namespace

void raiseDescriptorLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return;
  r.rlim_cur = r.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &r);
}

Figures measure(Subject& subject, const LoadSettings& s, const RequestText& request) {
  Figures f;
  const int port = subject.bind();
  if (port <= 0) {
    std::fprintf(stderr, "bench: cannot bind a loopback port\n");
    std::exit(1);
  }
  std::thread server([&] { subject.run(); });
  while (!subject.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::atomic<bool> stop{false};
  std::atomic<long> cuts{0}, idleCuts{0};
  // Requests begun before the end may finish after it, so there are spare slots: 10 seconds give
  // slots 0 to 11, and later answers are left out of the per-second counts.
  const int slots = int(s.seconds) + 2;
  std::vector<std::atomic<long>> answeredPerSecond(static_cast<size_t>(slots));

  // Idle connections: one thread keeps `idle` of them open, opening another for each one closed.
  std::thread idle([&] {
    std::vector<pollfd> fds;
    for (int i = 0; i < s.idle; ++i)
      if (int fd = connectTo(port, false); fd >= 0) fds.push_back({fd, POLLIN, 0});
    while (!stop) {
      // The 50 ms time-out lets the thread notice `stop`, and with no idle connections it serves
      // as a plain sleep.
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (pollfd& p : fds) {
        // These connections never send a request, so any event on one is taken as the server
        // ending it.
        if (!p.revents) continue;
        ::close(p.fd);
        ++idleCuts;
        p.fd = connectTo(port, false);
        p.revents = 0;
      }
      fds.erase(std::remove_if(fds.begin(), fds.end(), [](const pollfd& p) { return p.fd < 0; }), fds.end());
      while (int(fds.size()) < s.idle && !stop)
        if (int fd = connectTo(port, false); fd >= 0) fds.push_back({fd, POLLIN, 0});
        else break;
    }
    for (const pollfd& p : fds) ::close(p.fd);
  });

  // Slow clients, so they hold what they can before the load starts.
  std::vector<std::thread> slow;
  for (int i = 0; i < s.slow; ++i)
    slow.emplace_back([&] {
      // The header has no closing blank line, and its 8046 bytes at one per 100 ms would take over
      // 13 minutes.
      const std::string text = "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(8000, 's');
      while (!stop) {
        int fd = connectTo(port, true);
        if (fd < 0) {
          std::this_thread::sleep_for(kTrickleInterval);
          continue;
        }
        for (size_t at = 0; !stop && at < text.size(); ++at) {
          if (::send(fd, text.data() + at, 1, MSG_NOSIGNAL) != 1) break;
          pollfd p{fd, POLLIN, 0};
          // This wait is also the pause between two bytes.
          if (::poll(&p, 1, int(kTrickleInterval.count())) == 1) {  // the server spoke or closed: cut
            ++cuts;
            break;
          }
        }
        ::close(fd);
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  std::mutex merge;
  std::vector<float> latencies;
  long errors = 0;
  std::vector<std::thread> clients;
  const auto loadStart = Clock::now();
  const auto loadEnd = loadStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
  for (int c = 0; c < s.clients; ++c)
    clients.emplace_back([&, c] {
      std::vector<float> mine;
      long failed = 0;
      // Starting at the client's own number spreads the clients over the request mix: client 3
      // asks for 3, 4, 5 and so on.
      for (size_t k = size_t(c); Clock::now() < loadEnd; ++k) {
        const std::string text = request(k);
        const auto t = Clock::now();
        const bool ok = exchange(port, text);
        const auto done = Clock::now();
        // Failed requests are timed too, so time-outs show up in the percentiles.
        mine.push_back(std::chrono::duration<float, std::milli>(done - t).count());
        if (!ok) {
          ++failed;
          continue;
        }
        const auto slot = size_t(std::chrono::duration<double>(done - loadStart).count());
        if (slot < answeredPerSecond.size()) ++answeredPerSecond[slot];
      }
      std::lock_guard lock(merge);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      errors += failed;
    });
  for (auto& t : clients) t.join();
  f.seconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
  // The side connections end before the server stops, so that its shutdown is not counted as cuts.
  stop = true;
  for (auto& t : slow) t.join();
  idle.join();
  subject.stop();
  server.join();

  std::sort(latencies.begin(), latencies.end());
  f.requests = long(latencies.size());
  f.errors = errors;
  f.p50 = percentile(latencies, 0.50);
  f.p99 = percentile(latencies, 0.99);
  f.p999 = percentile(latencies, 0.999);
  f.max = latencies.empty() ? 0 : latencies.back();
  f.overOneSecond = long(latencies.end() - std::upper_bound(latencies.begin(), latencies.end(), 1000.0f));
  f.serviceKept = true;
  // Only whole seconds are checked: a 2.5 s run looks at slots 0 and 1.
  for (int i = 0; i < int(s.seconds); ++i) f.serviceKept = f.serviceKept && answeredPerSecond[size_t(i)] > 0;
  f.slowCuts = cuts;
  f.idleCuts = idleCuts;
  return f;
}

void printHeader() {
  std::printf("%-18s %9s %7s %9s %8s %8s %9s %9s %6s %8s %9s %9s\n", "server", "requests", "errors", "req/s", "p50 ms",
              "p99 ms", "p99.9 ms", "max ms", ">1 s", "service", "slow cut", "idle cut");
}

void printRow(const char* name, const Figures& f) {
  std::printf("%-18s %9ld %7ld %9.0f %8.2f %8.2f %9.2f %9.1f %6ld %8s %9ld %9ld\n", name, f.requests, f.errors,
              double(f.requests) / f.seconds, f.p50, f.p99, f.p999, f.max, f.overOneSecond,
              f.serviceKept ? "yes" : "NO", f.slowCuts, f.idleCuts);
  std::fflush(stdout);
}

// The verdict depends on `measured` alone; `base` may be null and only adds the ratios, which read
// 0 where the baseline figure is 0.
bool printVerdict(const Figures& measured, const Figures* base) {
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
  if (base)
    std::printf("ratio to the baseline: requests %.2f, p50 %.3f, p99 %.3f, max %.3f\n",
                ratio(double(measured.requests), double(base->requests)), ratio(measured.p50, base->p50),
                ratio(measured.p99, base->p99), ratio(measured.max, base->max));
  const bool pass = measured.p99 < 50 && measured.errors == 0 && measured.serviceKept;
  std::printf("target (p99 under 50 ms, no errors, service every second): %s\n", pass ? "met" : "NOT met");
  return pass;
}

}  // namespace benchload
