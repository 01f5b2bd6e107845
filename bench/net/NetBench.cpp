// What the network layer costs the frame loop, against a loopback server.
//
// Baseline: frames of an engine whose NetSystem has nothing to do. Then frames
// while three transfers wait on a server that does not answer yet (the
// cross-promotion client keeps three picture downloads open at once), and the
// cost of one small GET done asynchronously (frames ticked until done) against
// the same GET done blocking. Every figure is printed with its ratio to the
// baseline measured in the same run.
//
//   bench_net [frames]
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/net/WebRequest.h"

using namespace eng;
using WallTime = std::chrono::steady_clock;

namespace {

double secondsSince(WallTime::time_point t) { return std::chrono::duration<double>(WallTime::now() - t).count(); }

double frameSeconds(Engine& engine, int frames) {
  auto t = WallTime::now();
  engine.runFrames(frames);
  return secondsSince(t) / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
  const int requests = 200;

  std::atomic<bool> release{false};
  httplib::Server server;
  server.set_keep_alive_max_count(1);
  server.Get("/small", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  server.Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.set_content("late", "text/plain");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  double idle = 0, busy = 0, async = 0, blocking = 0;
  {
    Engine engine;
    engine.log().setEcho(false);
    NetSystem& net = engine.addSystem(std::make_unique<NetSystem>(engine));
    (void)net;

    frameSeconds(engine, frames / 10);  // warm-up
    idle = frameSeconds(engine, frames);

    std::vector<WebRequestPtr> held;
    for (int i = 0; i < 3; ++i) held.push_back(WebRequest::get(base + "/held"));
    engine.runFrames(10);
    busy = frameSeconds(engine, frames);
    release = true;

    auto t = WallTime::now();
    for (int i = 0; i < requests; ++i) {
      auto req = WebRequest::get(base + "/small", 5);
      while (!req->isDone()) engine.tick();
    }
    async = secondsSince(t) / requests;

    t = WallTime::now();
    for (int i = 0; i < requests; ++i) WebRequest::getBlocking(base + "/small", 5);
    blocking = secondsSince(t) / requests;
  }
  server.stop();
  serving.join();

  std::printf("bench_net: %d frames, %d requests\n", frames, requests);
  std::printf("  idle frame                 %9.3f us  (baseline)\n", idle * 1e6);
  std::printf("  frame, 3 transfers waiting %9.3f us  x%.2f of idle frame\n", busy * 1e6, busy / idle);
  std::printf("  blocking GET               %9.3f us  (baseline)\n", blocking * 1e6);
  std::printf("  async GET, frames ticked   %9.3f us  x%.2f of blocking GET\n", async * 1e6, async / blocking);
  return 0;
}
