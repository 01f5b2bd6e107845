#pragma once
// The connectivity probe the game asks on 127.0.0.1, answering "ok", so no connection-lost
// alert covers the screens a test looks at.
#include <string>
#include <vector>

#include "tests/engine/net/TestServer.h"

namespace screens {

class ProbeServer {
 public:
  ProbeServer() {
    // A furnished scene's first frame bakes its ambient occlusion for a second or more (far more
    // on a loaded machine or in a sanitizer build), so the probe the game connects just before it
    // may send its request that much later: a server that gave up reading by then dropped the
    // connection, and the game showed its connection-lost alert. Nothing here times out.
    server_.http().set_keep_alive_timeout(3600);
    server_.http().set_read_timeout(3600, 0);
    server_.http().set_write_timeout(3600, 0);
    server_.http().Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server_.start();
  }
  /// The address for the game's --probe.
  std::string url() { return server_.url("/probe"); }
  /// The game's options for this probe, with a time-out no loaded machine reaches: these tests
  /// need the network up, and a probe waiting out a slow frame is not a lost connection.
  std::vector<std::string> options() { return {"--probe", url(), "--probe-timeout", "3600"}; }
  void stop() { server_.stop(); }

 private:
  nettest::TestServer server_;
};

}  // namespace screens
