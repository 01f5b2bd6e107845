// publisher-server: serves a publisher tree on the loopback interface for the
// game, its tests and scripted runs. See README.md for the options.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/ServerMain.h"
#include "tools/publisher-server/PublisherServer.h"

namespace {

constexpr int kDefaultPort = 8765;

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: publisher-server [--port N] [--host ADDR] [--root DIR]... [--verbose]\n"
               "  --port N     port to listen on (default %d; 0 picks a free one)\n"
               "  --host ADDR  address to listen on (default 127.0.0.1)\n"
               "  --root DIR   folder of the publisher tree; repeat for more, the first holding a file wins\n"
               "               (default: the sample tree installed beside the server, else %s)\n"
               "  --verbose    print one line per request\n",
               kDefaultPort, SM_PUBLISHER_DEFAULT_ROOTS_TEXT);
}

// Installed beside the game, the server serves the sample tree installed with it; from a
// build folder, the source tree's sample and the pictures that build drew.
std::vector<std::string> defaultRoots() {
  // For an executable at PREFIX/bin/publisher-server the two parent_path() calls give PREFIX, so
  // the data is looked for in PREFIX/share/school-missions.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto data = self.parent_path().parent_path() / "share" / "school-missions";
  // Only the first folder is tested. If the pictures folder is absent, the tree lists it as
  // missing and main() reports it.
  if (!ec && std::filesystem::is_directory(data / "publisher", ec))
    return {(data / "publisher").string(), (data / "publisher-pictures").string()};
  return {SM_PUBLISHER_DEFAULT_ROOT_ASSETS, SM_PUBLISHER_DEFAULT_ROOT_BUILD};
}

}  // namespace

// Exit status is 2 for a bad command line, 1 when the server cannot start or run() fails, and 0
// after --help or a normal stop.
int main(int argc, char** argv) {
  int port = kDefaultPort;
  std::string host = "127.0.0.1";
  std::vector<std::string> roots;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances `i` past the value, so the loop's own step lands on the next option; it exits when
    // the option is the last argument.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "publisher-server: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--port") {
      if (!tools::parsePort(value(), port)) {
        std::fprintf(stderr, "publisher-server: --port takes a number from 0 to 65535\n");
        return 2;
      }
    } else if (a == "--host") {
      host = value();
    } else if (a == "--root") {
      roots.push_back(value());
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "publisher-server: unknown option %s\n", a.c_str());
      usage(stderr);
      return 2;
    }
  }
  // Any --root replaces the default roots rather than adding to them.
  if (roots.empty()) roots = defaultRoots();

  publisher::PublisherTree tree(roots);
  // A missing root is only reported; starting fails when none is left.
  for (const auto& r : tree.missingRoots()) std::fprintf(stderr, "publisher-server: root %s not found, skipped\n", r.c_str());
  if (tree.roots().empty()) {
    std::fprintf(stderr, "publisher-server: no usable root\n");
    return 1;
  }

  // Signals are taken by one thread with sigwait, so stopping happens outside a signal handler.
  const sigset_t stopSignals = tools::blockStopSignals();

  publisher::PublisherServer server(std::move(tree));
  // Set before run(), since the request logger reads the flag without a lock.
  server.setVerbose(verbose);
  int bound = server.bind(host, port);
  if (bound <= 0) {
    std::fprintf(stderr, "publisher-server: cannot listen on %s:%d: %s\n", host.c_str(), port, std::strerror(errno));
    return 1;
  }
  // An IPv6 address contains colons and needs brackets in a URL, so "::1" is shown as "[::1]".
  const std::string shownHost = host.find(':') == std::string::npos ? host : "[" + host + "]";
  // Prints the port actually bound, which differs from `port` when that is 0. The socket is
  // already listening, so a client that connects on seeing this line waits in the queue until
  // run() accepts it.
  std::printf("publisher-server listening on http://%s:%d/\n", shownHost.c_str(), bound);
  // Stdout is buffered when it goes to a pipe, and a script waiting for this line would otherwise
  // not see it.
  std::fflush(stdout);

  // Comes before run(), which blocks this thread until the server is stopped. The callback holds a
  // reference to `server`.
  tools::stopOnSignal(stopSignals, [&server] { server.stop(); });
  return server.run() ? 0 : 1;
}
