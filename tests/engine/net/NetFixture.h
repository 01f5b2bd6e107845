#pragma once
// An engine with a NetSystem and a loopback test server, plus a helper that runs
// a request either blocking or asynchronously (ticking frames until it is done).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/net/WebRequest.h"
#include "tests/engine/net/TestServer.h"

namespace nettest {

enum class Mode { Blocking, Async };

inline const char* modeName(Mode m) { return m == Mode::Blocking ? "blocking" : "async"; }

/// Ticks `engine` until `req` is done, at most `wallSeconds` of wall-clock time (frames are free
/// on the virtual clock, so the bound has to be real time).
inline void tickUntilDone(eng::Engine& engine, const eng::WebRequestPtr& req, double wallSeconds = 10) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!req->isDone() && std::chrono::steady_clock::now() < until) engine.tick();
}

class NetFixture : public ::testing::Test {
 protected:
  // Declared first so it outlives the engine: the NetSystem's pooled connections close before it stops.
  TestServer server;
  eng::Engine engine;
  eng::NetSystem* net = nullptr;
  std::vector<std::string> traceLines;

  void SetUp() override {
    engine.log().setEcho(false);
    net = &engine.addSystem(std::make_unique<eng::NetSystem>(engine));
    engine.trace().setListener([this](const std::string& line) { traceLines.push_back(line); });
  }

  eng::WebRequestPtr fetch(Mode mode, const std::string& url, double timeoutSeconds = 5) {
    if (mode == Mode::Blocking) return eng::WebRequest::getBlocking(url, timeoutSeconds);
    auto req = eng::WebRequest::get(url, timeoutSeconds);
    tickUntilDone(engine, req);
    return req;
  }

  eng::WebRequestPtr fetchPicture(const std::string& url) {
    auto req = eng::WebRequest::getTexture(url, 5);
    tickUntilDone(engine, req);
    return req;
  }
};

}  // namespace nettest
