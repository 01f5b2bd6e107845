// The publisher server under load on loopback: many parallel clients asking the
// protocol's questions as fast as they are answered, and beside them slow clients
// that trickle their requests a byte at a time and never finish.
//
// Measured: the server as publisher-server runs it (its listen queue, workers and
// per-connection deadlines). Baseline, in the same run and under the same load: the
// same answers from the HTTP library's server with the library's defaults. Printed:
// requests, errors (no answer within 5 s, refused, or a status other than 200),
// latency percentiles from connect to the last byte, requests slower than 1 s,
// whether every second of the run saw answers, and the ratios to the baseline.
//
//   bench_publisher_server [--seconds N] [--clients N] [--slow N] [--no-baseline]
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/publisher-server/PublisherServer.h"

using namespace publisher;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kClientTimeoutSeconds = 5;
/// A slow client sends one byte of its request this often: never silent for long, never done.
constexpr auto kTrickleInterval = std::chrono::milliseconds(100);

const char* const kTargets[] = {
    "/probe",
    "/CrossPromotion/GroupsController.php?unique_identifier=com.zk.schoolmissions",
    "/CrossPromotion/EnableController.php?unique_identifier=com.zk.schoolmissions",
    "/CrossPromotion/MoreApps.json?random=42.5",
    "/ZKAnalytics/com.zk.schoolmissions.json?random=7.25",
    "/CrossPromotion/Icons/com.zk.busdriver.png?random=3",
};

struct Settings {
  double seconds = 30;
  int clients = 200;
  int slow = 20;
  bool baseline = true;
};

/// A server to measure: binds a free loopback port, serves on a thread, stops.
struct Subject {
  std::function<int()> bind;
  std::function<void()> run, stop;
  std::function<bool()> running;
};

int connectWithin(int port, double seconds) {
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
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t len = sizeof error;
  if (::poll(&p, 1, int(seconds * 1000)) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 ||
      error != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// One GET; true when a 200 answer arrived whole within the client's time-out.
bool get(int port, const std::string& target) {
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(kClientTimeoutSeconds));
  int fd = connectWithin(port, kClientTimeoutSeconds);
  if (fd < 0) return false;
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  bool ok = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
  std::string answer;
  char buf[16384];
  while (ok) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) != 1) {
      ok = false;
      break;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0) ok = false;
    if (n <= 0) break;
    answer.append(buf, size_t(n));
  }
  ::close(fd);
  return ok && answer.rfind("HTTP/1.1 200", 0) == 0 && answer.find("\r\n\r\n") != std::string::npos;
}

struct Figures {
  long requests = 0;
  long errors = 0;
  double p50 = 0, p99 = 0, p999 = 0, max = 0;  // milliseconds
  long overOneSecond = 0;
  bool serviceKept = false;
  long slowCuts = 0;
  double seconds = 0;
};

double percentile(const std::vector<float>& sorted, double q) {
  if (sorted.empty()) return 0;
  size_t i = std::min(sorted.size() - 1, size_t(q * double(sorted.size() - 1) + 0.5));
  return sorted[i];
}

Figures measure(Subject& subject, const Settings& s) {
  Figures f;
  const int port = subject.bind();
  if (port <= 0) {
    std::fprintf(stderr, "bench_publisher_server: cannot bind a loopback port\n");
    std::exit(1);
  }
  std::thread server([&] { subject.run(); });
  while (!subject.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::atomic<bool> stop{false};
  std::atomic<long> cuts{0};
  const int slots = int(s.seconds) + 2;
  std::vector<std::atomic<long>> answeredPerSecond(static_cast<size_t>(slots));

  // Slow clients first, so they hold what they can before the load starts.
  std::vector<std::thread> slow;
  for (int i = 0; i < s.slow; ++i)
    slow.emplace_back([&] {
      const std::string request = "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + std::string(8000, 's');
      while (!stop) {
        int fd = connectWithin(port, kClientTimeoutSeconds);
        if (fd < 0) {
          std::this_thread::sleep_for(kTrickleInterval);
          continue;
        }
        for (size_t at = 0; !stop && at < request.size(); ++at) {
          if (::send(fd, request.data() + at, 1, MSG_NOSIGNAL) != 1) break;
          pollfd p{fd, POLLIN, 0};
          if (::poll(&p, 1, int(kTrickleInterval.count())) == 1) {  // the server spoke or closed: cut
            ++cuts;
            break;
          }
        }
        ::close(fd);
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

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
      for (size_t k = size_t(c); Clock::now() < loadEnd; ++k) {
        const auto t = Clock::now();
        const bool ok = get(port, kTargets[k % std::size(kTargets)]);
        const auto done = Clock::now();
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
  stop = true;
  for (auto& t : slow) t.join();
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
  for (int i = 0; i < int(s.seconds); ++i) f.serviceKept = f.serviceKept && answeredPerSecond[size_t(i)] > 0;
  f.slowCuts = cuts;
  return f;
}

void printRow(const char* name, const Figures& f) {
  std::printf("%-18s %9ld %7ld %9.0f %8.2f %8.2f %9.2f %9.1f %6ld %8s %9ld\n", name, f.requests, f.errors,
              double(f.requests) / f.seconds, f.p50, f.p99, f.p999, f.max, f.overOneSecond,
              f.serviceKept ? "yes" : "NO", f.slowCuts);
}

double ratio(double a, double b) { return b > 0 ? a / b : 0; }

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto number = [&] { return i + 1 < argc ? std::atof(argv[++i]) : 0.0; };
    if (a == "--seconds") s.seconds = std::max(1.0, number());
    else if (a == "--clients") s.clients = std::max(1, int(number()));
    else if (a == "--slow") s.slow = std::max(0, int(number()));
    else if (a == "--no-baseline") s.baseline = false;
    else {
      std::fprintf(stderr, "usage: bench_publisher_server [--seconds N] [--clients N] [--slow N] [--no-baseline]\n");
      return 2;
    }
  }
  const std::vector<std::string> roots = {std::string(SM_SOURCE_DIR) + "/assets/publisher", SM_PUBLISHER_BUILD_ROOT};

  std::printf("publisher server on loopback: %d parallel clients for %.0f s, %d slow clients beside them\n",
              s.clients, s.seconds, s.slow);
  std::printf("%-18s %9s %7s %9s %8s %8s %9s %9s %6s %8s %9s\n", "server", "requests", "errors", "req/s", "p50 ms",
              "p99 ms", "p99.9 ms", "max ms", ">1 s", "service", "slow cut");

  PublisherServer guarded{PublisherTree(roots)};
  Subject ours{[&] { return guarded.bind("127.0.0.1", 0); }, [&] { guarded.run(); }, [&] { guarded.stop(); },
               [&] { return guarded.running(); }};
  const Figures measured = measure(ours, s);
  printRow("publisher-server", measured);

  if (s.baseline) {
    // The same answers behind the library's own defaults.
    PublisherServer answers{PublisherTree(roots)};
    httplib::Server plain;
    plain.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
      Answer a = answers.answer(req.path, req.get_param_value("unique_identifier"));
      res.status = a.status;
      res.set_content(std::move(a.body), a.contentType);
    });
    Subject defaults{[&] { return plain.bind_to_any_port("127.0.0.1"); }, [&] { plain.listen_after_bind(); },
                     [&] { plain.stop(); }, [&] { return plain.is_running(); }};
    const Figures base = measure(defaults, s);
    printRow("library defaults", base);
    std::printf("ratio to the baseline: requests %.2f, p50 %.3f, p99 %.3f, max %.3f\n",
                ratio(double(measured.requests), double(base.requests)), ratio(measured.p50, base.p50),
                ratio(measured.p99, base.p99), ratio(measured.max, base.max));
  }
  const bool pass = measured.p99 < 50 && measured.errors == 0 && measured.serviceKept;
  std::printf("target (p99 under 50 ms, no errors, service every second): %s\n", pass ? "met" : "NOT met");
  return 0;
}
