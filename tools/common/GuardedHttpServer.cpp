#include "tools/common/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <unordered_map>

namespace tools {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(Clock::time_point from, double seconds) {
  return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

/// Room for the request line, the headers and chunk framing beside a body of the largest size.
constexpr size_t kRequestFramingBytes = 64 * 1024;

/// What the worker learns of one request's answer: the logger is the library's one hook that sees
/// every answer it writes, refusals and malformed requests included.
struct AnswerSeen {
  int status = 0;
};
thread_local AnswerSeen* tAnswer = nullptr;

/// One connection's socket with its deadlines: every wait is the shorter of the silence allowed
/// and what is left of the whole, so no client holds a worker longer than its deadline; and no
/// request reads more than its body cap and framing, whatever its headers claim.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ServerLimits& limits) : sock_(sock), limits_(limits) { startRequest(); }

  /// Deadlines and the byte allowance start again for the next request on the connection.
  void startRequest() {
    const auto now = Clock::now();
    requestBy_ = after(now, limits_.requestSeconds);
    answerBy_ = after(now, limits_.answerSeconds);
    readLeft_ = limits_.maxBodyBytes + kRequestFramingBytes;
  }
  /// Bytes already read from the socket that no request has taken (a pipelined request).
  bool holdsUnread() const { return next_ < end_; }

  bool is_readable() const override { return next_ < end_ || waitFor(POLLIN, limits_.readSilenceSeconds, requestBy_); }
  bool is_writable() const override { return waitFor(POLLOUT, limits_.writeSilenceSeconds, answerBy_); }

  ssize_t read(char* ptr, size_t size) override {
    if (readLeft_ == 0) return -1;
    if (next_ == end_) {
      if (!waitFor(POLLIN, limits_.readSilenceSeconds, requestBy_)) return -1;
      ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      next_ = 0;
      end_ = size_t(n);
    }
    size_t n = std::min({size, end_ - next_, readLeft_});
    std::copy_n(buffer_ + next_, n, ptr);
    next_ += n;
    readLeft_ -= n;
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
  size_t readLeft_ = 0;
  char buffer_[4096];
  size_t next_ = 0;
  size_t end_ = 0;
};

void closeConnection(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

/// Closes after a refusal: a close with unread bytes resets the connection, which can take the
/// answer with it before the client has read it; so the rest is read and dropped first, a little.
void closeAfterRefusal(int fd) {
  ::shutdown(fd, SHUT_WR);
  const auto until = after(Clock::now(), 0.25);
  char sink[16384];
  for (size_t drained = 0; drained < 256 * 1024;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) != 1) break;
    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
    if (n <= 0) break;
    drained += size_t(n);
  }
  ::close(fd);
}

bool isChunked(const httplib::Request& req) {
  return req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
}

/// Whether the request must come with a body (and so with a length or chunks).
bool expectsBody(const httplib::Request& req) {
  return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
         (req.method == "DELETE" && (isChunked(req) || req.has_header("Content-Length")));
}

/// Connections the descriptor limit leaves room for, beside the server's own files.
int connectionRoom(int wanted) {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return wanted;
  return std::max(1, std::min(wanted, int(std::min<rlim_t>(r.rlim_cur, 1 << 20)) - 64));
}

}  // namespace

/// A connection waiting for a request, in the watching thread only.
struct GuardedHttpServer::Waiting {
  Clock::time_point since, closeAt;
  int served = 0;
};

GuardedHttpServer::GuardedHttpServer(const ServerLimits& limits) : limits_(limits) {
  set_keep_alive_max_count(size_t(std::max(1, limits_.maxRequestsPerConnection)));
  set_keep_alive_timeout(std::max<time_t>(1, time_t(std::floor(limits_.keepAliveSeconds))));
  set_payload_max_length(limits_.maxBodyBytes);
  httplib::Server::set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (tAnswer) tAnswer->status = res.status;
    if (logger_) logger_(req, res);
  });
  // Before any body is read: a length over the cap, or no framing at all, is answered at once.
  set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    return checkFraming(req, res) ? HandlerResponse::Handled : HandlerResponse::Unhandled;
  });
  set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    const int status = checkFraming(req, res);
    return status ? status : 100;
  });
  // Every body goes through a reader with the cap, so the library never reads one whole by itself.
  const auto readCapped = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
    std::string body;
    bool over = false;
    const bool whole = reader([&](const char* data, size_t n) {
      if (n > limits_.maxBodyBytes - body.size()) return !(over = true);
      body.append(data, n);
      return true;
    });
    if (over) return refuse(res, 413, "body over " + std::to_string(limits_.maxBodyBytes) + " bytes");
    if (!whole) return refuse(res, 400, "body cut short or malformed");
    if (req.method == "POST")
      for (const auto& [pattern, handler] : postHandlers_)
        if (std::regex_match(req.path, pattern)) return handler(req, body, res);
    res.status = req.method == "POST" ? 404 : 405;
  };
  httplib::Server::Post(".*", readCapped);
  httplib::Server::Put(".*", readCapped);
  httplib::Server::Patch(".*", readCapped);
  httplib::Server::Delete(".*", readCapped);
}

GuardedHttpServer::~GuardedHttpServer() {
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

GuardedHttpServer& GuardedHttpServer::Post(const std::string& pattern, BodyHandler handler) {
  postHandlers_.emplace_back(std::regex(pattern), std::move(handler));
  return *this;
}

void GuardedHttpServer::refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  if (refusal_) refusal_(res, status, why);
  else res.set_content(why + "\n", "text/plain");
}

int GuardedHttpServer::checkFraming(const httplib::Request& req, httplib::Response& res) {
  // Methods the library would read a body for without any route to cap it.
  if (req.method == "PRI" || req.method == "CONNECT" || req.method == "TRACE") {
    refuse(res, 405, "method not allowed");
    return 405;
  }
  if (!expectsBody(req)) return 0;
  if (isChunked(req)) return 0;
  if (!req.has_header("Content-Length")) {
    refuse(res, 411, "a body needs a Content-Length or chunked transfer coding");
    return 411;
  }
  const std::string text = req.get_header_value("Content-Length");
  char* end = nullptr;
  errno = 0;
  const unsigned long long length = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end || errno == ERANGE || text[0] == '-') {
    refuse(res, 400, "Content-Length is not a number");
    return 400;
  }
  if (length > limits_.maxBodyBytes) {
    refuse(res, 413, "body over " + std::to_string(limits_.maxBodyBytes) + " bytes");
    return 413;
  }
  return 0;
}

int GuardedHttpServer::bind(const std::string& host, int port) {
  set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  int bound = -1;
  if (port == 0) bound = bind_to_any_port(host.c_str());
  else bound = bind_to_port(host.c_str(), port) ? port : -1;
  // The library listens with a backlog of 5; listening again on the bound socket resizes the queue.
  if (bound > 0 && ::listen(svr_sock_, limits_.backlog) != 0) return -1;
  if (bound > 0) {
    listenFd_ = svr_sock_.exchange(INVALID_SOCKET);
    ::fcntl(listenFd_, F_SETFL, ::fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
  }
  return bound;
}

void GuardedHttpServer::stop() {
  stopping_ = true;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
  }
}

void GuardedHttpServer::handBack(int fd, int served) {
  {
    std::lock_guard lock(handedBackMutex_);
    handedBack_.emplace_back(fd, served);
  }
  const uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
}

void GuardedHttpServer::serve(int fd, int served) {
  // The answer goes out as a head and a body in two writes; without this the body can wait for the
  // client's delayed acknowledgement of the head (40 ms on Linux).
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  DeadlineStream stream(fd, limits_);
  bool refused = false;
  for (;;) {
    AnswerSeen answer;
    tAnswer = &answer;
    const bool last = served + 1 >= limits_.maxRequestsPerConnection || stopping_;
    bool closedByClient = false;
    const bool written = process_request(stream, last, closedByClient, nullptr);
    tAnswer = nullptr;
    ++served;
    // After a refusal or an error the rest of the request may still be on its way: never read it
    // as the next one.
    refused = answer.status >= 400;
    const bool keep = written && !closedByClient && !last && answer.status >= 100 && !refused;
    if (!keep || stopping_) break;
    if (!stream.holdsUnread()) return handBack(fd, served);
    stream.startRequest();
  }
  if (refused) closeAfterRefusal(fd);
  else closeConnection(fd);
}

bool GuardedHttpServer::run() {
  if (listenFd_ < 0) return false;
  const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll < 0 || wakeFd_ < 0) return false;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listenFd_;
  ::epoll_ctl(epoll, EPOLL_CTL_ADD, listenFd_, &ev);
  ev.data.fd = wakeFd_;
  ::epoll_ctl(epoll, EPOLL_CTL_ADD, wakeFd_, &ev);

  const int room = connectionRoom(limits_.maxConnections);
  std::atomic<int> busy{0};
  std::unordered_map<int, Waiting> waiting;
  auto watch = [&](int fd, int served, double idleSeconds) {
    const auto now = Clock::now();
    waiting[fd] = {now, after(now, idleSeconds), served};
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.fd = fd;
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
  };
  auto forget = [&](int fd) {
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, fd, nullptr);
    waiting.erase(fd);
  };
  // Makes room for a new connection by closing the one that has waited longest; false if none waits.
  auto evictLongestWaiting = [&] {
    auto oldest = std::min_element(waiting.begin(), waiting.end(),
                                   [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
    if (oldest == waiting.end()) return false;
    const int fd = oldest->first;
    forget(fd);
    closeConnection(fd);
    return true;
  };

  httplib::ThreadPool pool(size_t(std::max(1, limits_.workers)));
  running_ = true;
  std::vector<epoll_event> events(256);
  auto nextSweep = Clock::now();
  while (!stopping_) {
    const int n = ::epoll_wait(epoll, events.data(), int(events.size()), 50);
    for (int i = 0; i < n && !stopping_; ++i) {
      const int fd = events[size_t(i)].data.fd;
      if (fd == wakeFd_) {
        uint64_t count;
        (void)!::read(wakeFd_, &count, sizeof count);
        std::vector<std::pair<int, int>> back;
        {
          std::lock_guard lock(handedBackMutex_);
          back.swap(handedBack_);
        }
        for (auto [conn, served] : back) watch(conn, served, limits_.keepAliveSeconds);
      } else if (fd == listenFd_) {
        for (;;) {
          const int conn = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
          if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if ((errno == EMFILE || errno == ENFILE) && evictLongestWaiting()) continue;
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            break;
          }
          // Full: the connection waiting longest gives way; with every one busy, the newcomer does.
          if (int(waiting.size()) + busy >= room && !evictLongestWaiting()) closeConnection(conn);
          else watch(conn, 0, limits_.firstByteSeconds);
        }
      } else {
        const int served = waiting.count(fd) ? waiting[fd].served : 0;
        forget(fd);
        ++busy;
        pool.enqueue([this, fd, served, &busy] {
          serve(fd, served);
          --busy;  // a connection handed back is counted as waiting again
        });
      }
    }
    const auto now = Clock::now();
    if (now >= nextSweep) {
      nextSweep = after(now, 0.05);
      std::vector<int> expired;
      for (const auto& [fd, w] : waiting)
        if (now >= w.closeAt) expired.push_back(fd);
      for (int fd : expired) {
        forget(fd);
        closeConnection(fd);
      }
    }
  }
  running_ = false;
  ::close(listenFd_);
  listenFd_ = -1;
  for (const auto& [fd, w] : waiting) closeConnection(fd);
  waiting.clear();
  pool.shutdown();
  for (auto [fd, served] : handedBack_) closeConnection(fd);
  handedBack_.clear();
  ::close(epoll);
  return true;
}

}  // namespace tools
