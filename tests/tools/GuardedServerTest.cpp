// The guarded server (here under the publisher server) under load and under idle and slow
// clients: its listen queue takes a burst of connections at once; connections that wait for a
// request hold no worker and are closed after their idle limits, the longest waiting first when
// connections run out; a client that trickles its request loses its connection at its deadline
// while other clients are served beside it.
#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

#include "tests/tools/ServerProcess.h"
#include "tools/publisher-server/PublisherServer.h"

using namespace publisher;
using namespace tooltest;

namespace {

struct RunningServer {
  PublisherServer server;
  int port = 0;
  std::thread thread;
  explicit RunningServer(const ServerLimits& limits)
      : server(PublisherTree({std::string(SM_SOURCE_DIR) + "/assets/publisher"}), limits) {
    port = server.bind("127.0.0.1", 0);
  }
  void start() {
    thread = std::thread([this] { server.run(); });
    // stop() does nothing until the accept loop runs.
    while (!server.running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~RunningServer() {
    if (!thread.joinable()) return;
    server.stop();
    thread.join();
  }
};

/// Whether the server closed `fd` (end of stream or reset) within `seconds`.
bool closedByServer(int fd, double seconds) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, int(seconds * 1000)) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

TEST(GuardedServer, ABurstOfConnectionsIsQueuedByTheKernelBeforeAnyIsAccepted) {
  ServerLimits limits;
  RunningServer s(limits);
  ASSERT_GT(s.port, 0);
  // Not serving yet: only the listen queue can take these. The library's own queue held 5.
  constexpr int kBurst = 300;
  std::vector<int> fds;
  for (int i = 0; i < kBurst; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(s.port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fds.push_back(fd);
  }
  // Loopback handshakes complete at once when the queue has room; give them a second in all.
  std::vector<pollfd> polls;
  for (int fd : fds) polls.push_back({fd, POLLOUT, 0});
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int established = 0;
  while (std::chrono::steady_clock::now() < until) {
    ::poll(polls.data(), polls.size(), 50);
    established = 0;
    for (const pollfd& p : polls) {
      int error = 0;
      socklen_t len = sizeof error;
      if ((p.revents & POLLOUT) && ::getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
        ++established;
    }
    if (established == kBurst) break;
  }
  EXPECT_EQ(established, kBurst);
  for (int fd : fds) ::close(fd);
}

/// Sends one kept-alive request on `fd` and reads its answer (to the end of its body).
int keptAliveGet(int fd) {
  const std::string request = "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return 0;
  std::string raw;
  char buf[4096];
  while (raw.find("\r\n\r\nok") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return 0;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return 0;
    raw.append(buf, size_t(n));
  }
  return std::stoi(raw.substr(9, 3));
}

TEST(GuardedServer, ConnectionsWaitingForARequestHoldNoWorker) {
  ServerLimits limits;
  limits.workers = 2;
  RunningServer s(limits);
  s.start();
  // Far more waiting connections than workers: new ones that say nothing, and kept-alive ones
  // that had an answer and say nothing more.
  std::vector<int> silent, keptAlive;
  for (int i = 0; i < 100; ++i) silent.push_back(connectLoopback(s.port));
  for (int i = 0; i < 5; ++i) {
    keptAlive.push_back(connectLoopback(s.port));
    EXPECT_EQ(keptAliveGet(keptAlive.back()), 200) << "kept-alive connection " << i;
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rawGet(s.port, "/probe", 2).status, 200) << "request " << i;
  EXPECT_EQ(keptAliveGet(keptAlive[0]), 200) << "a kept-alive connection serves its next request";
  for (int fd : silent) ::close(fd);
  for (int fd : keptAlive) ::close(fd);
}

TEST(GuardedServer, WaitingConnectionsCloseAfterTheirIdleLimits) {
  ServerLimits limits;
  limits.firstByteSeconds = 0.5;
  limits.keepAliveSeconds = 0.3;
  RunningServer s(limits);
  s.start();
  int fresh = connectLoopback(s.port), keptAlive = connectLoopback(s.port);
  ASSERT_EQ(keptAliveGet(keptAlive), 200);
  EXPECT_TRUE(closedByServer(fresh, 3)) << "a connection that never spoke";
  EXPECT_TRUE(closedByServer(keptAlive, 3)) << "a kept-alive connection with nothing more to ask";
  ::close(fresh);
  ::close(keptAlive);
}

TEST(GuardedServer, AtTheConnectionCapTheLongestWaitingMakesRoom) {
  ServerLimits limits;
  limits.maxConnections = 8;
  limits.firstByteSeconds = 60;  // only the cap closes them here, however slow this machine
  RunningServer s(limits);
  s.start();
  // Eight waiting connections fill the server; a ninth client is still served, and the first of
  // the eight is the one closed for it.
  std::vector<int> waiting;
  for (int i = 0; i < 8; ++i) {
    waiting.push_back(connectLoopback(s.port));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // an order of arrival
  }
  EXPECT_EQ(rawGet(s.port, "/probe", 10).status, 200);
  EXPECT_TRUE(closedByServer(waiting[0], 5));
  for (size_t i = 1; i < waiting.size(); ++i) EXPECT_FALSE(closedByServer(waiting[i], 0.05)) << i;
  for (int fd : waiting) ::close(fd);
}

TEST(GuardedServer, ATricklingClientIsCutAtItsRequestDeadlineWhileOthersAreServed) {
  ServerLimits limits;
  limits.workers = 3;
  limits.readSilenceSeconds = 0.4;
  limits.requestSeconds = 1.5;
  RunningServer s(limits);
  s.start();

  int trickling = connectLoopback(s.port);
  ASSERT_GE(trickling, 0);
  const std::string request = "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(200, 'p') + "\r\n\r\n";
  size_t sent = 0;
  auto trickle = [&] {
    if (sent < request.size()) sent += size_t(::send(trickling, request.data() + sent, 1, MSG_NOSIGNAL) == 1);
  };
  for (int i = 0; i < 20; ++i) {
    trickle();
    EXPECT_EQ(rawGet(s.port, "/probe").status, 200) << "request " << i;
  }
  bool cut = false;
  for (int i = 0; i < 100 && !cut; ++i) {  // a byte every 0.1 s: never silent, never finished
    trickle();
    cut = closedByServer(trickling, 0.1);
  }
  EXPECT_TRUE(cut) << "a trickled request is cut at the request deadline";
  EXPECT_LT(sent, request.size()) << "cut before it could finish";
  EXPECT_EQ(rawGet(s.port, "/probe").status, 200);
  ::close(trickling);
}

}  // namespace
