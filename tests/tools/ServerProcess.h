#pragma once
// Child processes and raw HTTP for the tool tests: a server started with fork
// and exec (stopped by its own pid), and a GET that sends the request target
// exactly as given, so traversal attempts reach the server unchanged.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tooltest {

class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { stop(); }

  /// Starts `argv`; its standard output can be read with readLine().
  bool start(const std::vector<std::string>& argv) {
    int out[2];
    if (::pipe(out) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
    return pid_ > 0;
  }

  /// One line of the child's output, or "" after `seconds` without one.
  std::string readLine(double seconds) {
    std::string line;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char c;
      if (::read(out_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

struct HttpAnswer {
  int status = 0;
  std::string contentType;
  std::string body;
};

inline int connectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// Waits until something accepts connections on `port`.
inline bool waitForPort(int port, double seconds) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int fd = connectLoopback(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

/// Reads an answer (head and body, up to the server's close) from `fd` for at most `seconds`.
inline HttpAnswer readAnswer(int fd, double seconds) {
  HttpAnswer a;
  std::string raw;
  char buf[16384];
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, int(left)) != 1) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    raw.append(buf, size_t(n));
  }
  size_t headEnd = raw.find("\r\n\r\n");
  if (raw.size() < 12 || headEnd == std::string::npos) return a;
  a.status = std::stoi(raw.substr(9, 3));
  a.body = raw.substr(headEnd + 4);
  std::string head = raw.substr(0, headEnd);
  for (size_t at = 0; (at = head.find("\r\n", at)) != std::string::npos;) {
    at += 2;
    size_t end = head.find("\r\n", at);
    std::string line = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::string lower = line;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("content-type:", 0) == 0) {
      a.contentType = line.substr(13);
      while (!a.contentType.empty() && a.contentType.front() == ' ') a.contentType.erase(0, 1);
    }
  }
  return a;
}

/// Sends `bytes` exactly as given (from a thread of its own, so an answer that comes before the
/// server has read them all is still read), then ends the sending side when `endSending`; status 0
/// when no answer came within `seconds`.
inline HttpAnswer rawExchange(int port, const std::string& bytes, double seconds = 30, bool endSending = false) {
  int fd = connectLoopback(port);
  if (fd < 0) return {};
  std::thread sender([&] {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += size_t(n);
    }
    if (endSending) ::shutdown(fd, SHUT_WR);
  });
  HttpAnswer a = readAnswer(fd, seconds);
  ::shutdown(fd, SHUT_RDWR);
  sender.join();
  ::close(fd);
  return a;
}

/// GET of `target` sent byte for byte; status 0 when there was no answer.
inline HttpAnswer rawGet(int port, const std::string& target, double seconds = 30) {
  return rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", seconds);
}

/// A free port on 127.0.0.1 (bound once, then released for the server to take).
inline int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

}  // namespace tooltest
