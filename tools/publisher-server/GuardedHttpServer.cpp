#include "tools/publisher-server/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace publisher {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(Clock::time_point from, double seconds) {
  return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

/// One connection's socket with its deadlines: every wait is the shorter of the silence allowed
/// and what is left of the whole, so no client holds a worker longer than its deadline.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ServerLimits& limits)
      : sock_(sock),
        limits_(limits),
        requestBy_(after(Clock::now(), limits.requestSeconds)),
        answerBy_(after(Clock::now(), limits.answerSeconds)) {}

  bool is_readable() const override { return next_ < end_ || waitFor(POLLIN, limits_.readSilenceSeconds, requestBy_); }
  bool is_writable() const override { return waitFor(POLLOUT, limits_.writeSilenceSeconds, answerBy_); }

  ssize_t read(char* ptr, size_t size) override {
    if (next_ == end_) {
      if (!waitFor(POLLIN, limits_.readSilenceSeconds, requestBy_)) return -1;
      ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      next_ = 0;
      end_ = size_t(n);
    }
    size_t n = std::min(size, end_ - next_);
    std::copy_n(buffer_ + next_, n, ptr);
    next_ += n;
    return ssize_t(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!waitFor(POLLOUT, limits_.writeSilenceSeconds, answerBy_)) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  bool waitFor(short events, double silenceSeconds, Clock::time_point by) const {
    const Clock::time_point until = std::min(by, after(Clock::now(), silenceSeconds));
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{sock_, events, 0};
      int r = ::poll(&p, 1, int(left));
      if (r > 0) return (p.revents & (events | POLLHUP | POLLERR)) != 0;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  template <class Lookup>
  void address(Lookup lookup, std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    ip.clear();
    port = 0;
    if (lookup(sock_, reinterpret_cast<sockaddr*>(&a), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (a.ss_family == AF_INET6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  socket_t sock_;
  const ServerLimits& limits_;
  Clock::time_point requestBy_;
  Clock::time_point answerBy_;
  char buffer_[4096];
  size_t next_ = 0;
  size_t end_ = 0;
};

}  // namespace

GuardedHttpServer::GuardedHttpServer(const ServerLimits& limits) : limits_(limits) {
  const int workers = std::max(1, limits_.workers);
  new_task_queue = [workers] { return new httplib::ThreadPool(size_t(workers)); };
  // One request per connection: an open connection would cost a worker for nothing, and stop()
  // returns at once.
  set_keep_alive_max_count(1);
  set_keep_alive_timeout(1);
}

int GuardedHttpServer::bindWithBacklog(const std::string& host, int port) {
  int bound = -1;
  if (port == 0) bound = bind_to_any_port(host.c_str());
  else bound = bind_to_port(host.c_str(), port) ? port : -1;
  // The library listens with a backlog of 5; listening again on the bound socket resizes the queue.
  if (bound > 0 && ::listen(svr_sock_, limits_.backlog) != 0) return -1;
  return bound;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  // The answer goes out as a head and a body in two writes; without this the body can wait for the
  // client's delayed acknowledgement of the head (40 ms on Linux).
  int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  DeadlineStream stream(sock, limits_);
  bool closed = false;
  bool ok = process_request(stream, /*close_connection=*/true, closed, nullptr);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace publisher
