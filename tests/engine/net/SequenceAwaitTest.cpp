/*
 * Checks that a component's coroutine can wait for a web request and go on once it is done. The
 * test serves a small JSON body, starts the coroutine and runs the engine until the step counter
 * reaches 2.
 */
#include <gtest/gtest.h>

#include "tests/engine/net/NetFixture.h"

using namespace eng;
using namespace nettest;

namespace {

struct Downloader : Component {
  std::string url;
  int stepsDone = 0;
  WebResult result = WebResult::InProgress;
  std::string body;
  Task download() {
    auto req = WebRequest::get(url);
    ++stepsDone;
    // Suspends here until the request is done, so the result and body read below are final.
    co_await waitForRequest(req);
    result = req->result();
    body = req->text();
    ++stepsDone;
  }
};

class SequenceAwaitTest : public NetFixture {};

TEST_F(SequenceAwaitTest, TimedSequenceResumesOnceItsRequestIsDone) {
  server.http().Get("/config.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"on\":true}", "application/json");
  });
  server.start();
  EXPECT_EQ(NetSystem::active(), net);

  Downloader* d = nullptr;
  engine.buildObjects([&](Engine& e) { d = &e.createObject("downloader").addComponent<Downloader>(); });
  d->url = server.url("/config.json");
  d->startCoroutine(d->download());
  // Starting the coroutine runs it up to its first wait, before any frame.
  EXPECT_EQ(d->stepsDone, 1);

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (d->stepsDone < 2 && std::chrono::steady_clock::now() < until) engine.runFor(0.1);
  EXPECT_EQ(d->stepsDone, 2);
  EXPECT_EQ(d->result, WebResult::Success);
  EXPECT_EQ(d->body, "{\"on\":true}");
}

}  // namespace
