/*
 * Checks how web requests end, in blocking and in frame-driven form, against a loopback server.
 * The fixture registers routes that each provoke one outcome, such as an error status, a redirect,
 * a slow answer or a body of a chosen size, and then starts the server. Blocking calls come back
 * finished, while asynchronous ones need engine frames to complete, so many cases run once in each
 * mode. Later tests switch the network off, abort requests and tear down the engine in
 * mid-transfer; the last suite works without a NetSystem.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/engine/net/NetFixture.h"

using namespace eng;
using namespace nettest;

namespace {

class WebRequestTest : public NetFixture {
 protected:
  // The base set-up adds the NetSystem, and the server starts last, once the routes are in place.
  void SetUp() override {
    NetFixture::SetUp();
    auto& h = server.http();
    h.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello world", "text/plain"); });
    h.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    h.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    h.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // Redirects to itself, so a client that follows it ends only at its own limit on redirects.
    h.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    h.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // One second is longer than the 0.3 s timeout and the 200 ms network cut used below, yet well
    // within the 5 s the other requests allow.
    h.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      res.set_content("late", "text/plain");
    });
    // The body is set in one piece, so its length goes out in the headers and the client can know
    // the size before reading it.
    h.Get("/announced/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
    });
    h.Get("/missing/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 404;
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/html");
    });
    // Sends the same kind of body without announcing its length, so going over the limit shows
    // only while the data arrives.
    h.Get("/chunked/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      size_t total = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
        // The library calls this again with a growing offset until done() is called. For a total
        // of 100000 it writes 65536 bytes, then 34464, and the third call finishes. Returning true
        // reports no error.
        if (offset >= total) {
          sink.done();
          return true;
        }
        std::string chunk(std::min<size_t>(64 * 1024, total - offset), 'x');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Echoes the content type and the body joined by a bar, so one comparison checks both.
    h.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.start();
  }
};

const Mode kModes[] = {Mode::Blocking, Mode::Async};

TEST_F(WebRequestTest, AnswersAreClassifiedByTheirStatusAndKeepTheirBody) {
  struct Case {
    const char* path;
    WebResult result;
    long code;
    const char* body;
    const char* error;
  };
  // The redirect row expects the status and body of the page it leads to, not those of the
  // redirect.
  const Case cases[] = {
      {"/hello", WebResult::Success, 200, "hello world", ""},
      {"/redirect", WebResult::Success, 200, "hello world", ""},
      {"/missing", WebResult::ProtocolError, 404, "no such page", "HTTP/1.1 404 Not Found"},
      {"/broken", WebResult::ProtocolError, 500, "oops", "HTTP/1.1 500 Internal Server Error"},
  };
  for (Mode mode : kModes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(modeName(mode)) + " " + c.path);
      auto req = fetch(mode, server.url(c.path));
      ASSERT_TRUE(req->isDone());
      EXPECT_EQ(req->result(), c.result);
      EXPECT_EQ(req->responseCode(), c.code);
      EXPECT_EQ(req->text(), c.body);
      EXPECT_EQ(req->error(), c.error);
      // An error status and a network failure are separate answers: a 404 is an HTTP error, and
      // isNetworkError() stays false.
      EXPECT_EQ(req->isHttpError(), c.result == WebResult::ProtocolError);
      EXPECT_FALSE(req->isNetworkError());
    }
}

TEST_F(WebRequestTest, FailuresWithoutAnAnswerAreConnectionErrorsWithCodeZero) {
  DroppingListener dropper;
  // The port was bound and released again, so connecting to it is refused rather than left
  // waiting.
  const std::string refused = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/";
  struct Case {
    std::string url;
    double timeout;
    const char* error;
  };
  const Case cases[] = {
      {refused, 5, "Cannot connect to destination host"},
      {dropper.url("/"), 5, "Connection to destination host was dropped"},
      {server.url("/slow"), 0.3, "Request timeout"},
      {server.url("/loop"), 5, "Too many redirects"},
      // Only http and https may be reached, directly or through a redirect.
      {server.url("/to-file"), 5, "Unsupported protocol"},
      {"file:///etc/hostname", 5, "Unsupported protocol"},
  };
  for (Mode mode : kModes)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(modeName(mode)) + " " + c.url);
      auto req = fetch(mode, c.url, c.timeout);
      ASSERT_TRUE(req->isDone());
      EXPECT_EQ(req->result(), WebResult::ConnectionError);
      EXPECT_TRUE(req->isNetworkError());
      EXPECT_FALSE(req->isHttpError());
      // Code 0 holds even for /loop and /to-file, where the server did answer with redirects: the
      // status of an intermediate step is not reported.
      EXPECT_EQ(req->responseCode(), 0);
      EXPECT_EQ(req->error(), c.error);
      EXPECT_EQ(req->text(), "");
    }
}

TEST_F(WebRequestTest, BodiesOverTheLimitAreRefusedWhetherAnnouncedOrNot) {
  const size_t limit = NetLimits::kMaxBodyBytes;
  const std::string tooLarge = "Response body larger than " + std::to_string(limit) + " bytes";
  struct Case {
    std::string path;
    bool accepted;
  };
  // Tests the exact limit and one byte more, with and without an announced length; the limit
  // itself is still accepted.
  const Case cases[] = {
      {"/announced/" + std::to_string(limit), true},
      {"/announced/" + std::to_string(limit + 1), false},
      {"/chunked/" + std::to_string(limit), true},
      {"/chunked/" + std::to_string(limit + 1), false},
  };
  for (Mode mode : kModes) {
    // This body is over the limit too, but the 404 has to win over the size error.
    auto missing = fetch(mode, server.url("/missing/" + std::to_string(limit + 1)));
    EXPECT_EQ(missing->result(), WebResult::ProtocolError) << "an error status says more than its size";
    EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(modeName(mode)) + " " + c.path);
      auto req = fetch(mode, server.url(c.path));
      if (c.accepted) {
        EXPECT_EQ(req->result(), WebResult::Success);
        EXPECT_EQ(req->text().size(), limit);
      } else {
        EXPECT_EQ(req->result(), WebResult::DataError) << "the server answered; its answer is unusable";
        // The status line was received before the body was refused, so the code is kept although
        // the text is empty.
        EXPECT_EQ(req->responseCode(), 200);
        EXPECT_FALSE(req->isNetworkError());
        EXPECT_EQ(req->error(), tooLarge);
        EXPECT_EQ(req->text().size(), 0u) << "a refused body is not kept";
      }
    }
  }
}

TEST_F(WebRequestTest, PostSendsItsBodyAndContentType) {
  // The blocking call needs no frames; the asynchronous one below is ticked until it is done.
  auto blocking = WebRequest::postBlocking(server.url("/echo"), "{\"a\":1}", "application/json", 5);
  EXPECT_EQ(blocking->result(), WebResult::Success);
  EXPECT_EQ(blocking->text(), "application/json|{\"a\":1}");

  auto async = WebRequest::post(server.url("/echo"), "k=v", "application/x-www-form-urlencoded");
  tickUntilDone(engine, async);
  EXPECT_EQ(async->result(), WebResult::Success);
  EXPECT_EQ(async->text(), "application/x-www-form-urlencoded|k=v");
}

TEST_F(WebRequestTest, NetworkDownFailsInFlightAndNewRequestsUntilItIsUpAgain) {
  auto inFlight = WebRequest::get(server.url("/slow"));
  engine.tick();
  // The handler sleeps for a second, so after one frame the request has to be still running, which
  // the rest of the test depends on.
  ASSERT_FALSE(inFlight->isDone());

  net->setNetworkDown(true);
  EXPECT_TRUE(net->networkDown());
  // Read without another tick: a change made on the main thread fails running requests inside the
  // call itself.
  EXPECT_EQ(inFlight->result(), WebResult::ConnectionError);
  EXPECT_EQ(inFlight->error(), "Cannot resolve destination host");

  // Covers text, picture and both blocking calls. No frame runs here, so the requests must already
  // have failed when they are returned. They give the same error as the one cut off in flight.
  for (auto req : {WebRequest::get(server.url("/hello")), WebRequest::getTexture(server.url("/hello")),
                   WebRequest::getBlocking(server.url("/hello"), 5),
                   WebRequest::postBlocking(server.url("/echo"), "x", "text/plain", 5)}) {
    EXPECT_EQ(req->result(), WebResult::ConnectionError) << req->url();
    EXPECT_EQ(req->error(), "Cannot resolve destination host");
  }

  net->setNetworkDown(false);
  EXPECT_EQ(fetch(Mode::Async, server.url("/hello"))->result(), WebResult::Success);
  EXPECT_EQ(fetch(Mode::Blocking, server.url("/hello"))->result(), WebResult::Success);
}

TEST_F(WebRequestTest, NetworkDownFromAnotherThreadStopsBlockingAndAsyncTransfers) {
  // A second thread is needed because the main one sits inside getBlocking. The 200 ms delay lets
  // the transfer begin first.
  std::thread downer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    net->setNetworkDown(true);
  });
  // Ends with the network error while the handler is still asleep, instead of returning its late
  // answer or a timeout.
  auto blocking = WebRequest::getBlocking(server.url("/slow"), 5);
  downer.join();
  EXPECT_EQ(blocking->result(), WebResult::ConnectionError);
  EXPECT_EQ(blocking->error(), "Cannot resolve destination host");

  // Has to be up again before the next request, or that one would fail on creation and not in
  // flight.
  net->setNetworkDown(false);
  auto async = WebRequest::get(server.url("/slow"));
  // Joined at once, so the change is certain to be made before the tick below.
  std::thread([this] { net->setNetworkDown(true); }).join();
  engine.tick();  // the main thread takes the change at the start of its frame
  EXPECT_EQ(async->result(), WebResult::ConnectionError);
  EXPECT_EQ(async->error(), "Cannot resolve destination host");
}

TEST_F(WebRequestTest, EveryFinishedRequestIsTracedWithStatusOrError) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(unusedPort()) + "/x";
  fetch(Mode::Async, server.url("/hello"));
  fetch(Mode::Blocking, server.url("/missing"));
  fetch(Mode::Async, refused);
  std::vector<std::string> http;
  // The trace holds other kinds of line too; these are picked out by their type.
  for (auto& l : traceLines)
    if (l.find("\"type\":\"http\"") != std::string::npos) http.push_back(l);
  // The three fetches ran one after another, each to its end, so the lines stand in that order.
  ASSERT_EQ(http.size(), 3u);
  EXPECT_NE(http[0].find("\"url\":\"" + server.url("/hello") + "\""), std::string::npos) << http[0];
  EXPECT_NE(http[0].find("\"status\":200"), std::string::npos) << http[0];
  EXPECT_NE(http[1].find("\"status\":404"), std::string::npos) << http[1];
  EXPECT_NE(http[2].find("\"url\":\"" + refused + "\""), std::string::npos) << http[2];
  EXPECT_NE(http[2].find("\"error\":\"Cannot connect to destination host\""), std::string::npos) << http[2];
}

TEST_F(WebRequestTest, AbortEndsAnInFlightRequestAndADroppedOneStillCompletes) {
  auto aborted = WebRequest::get(server.url("/slow"));
  engine.tick();
  // Takes effect without another frame: the result is checked straight away.
  aborted->abort();
  EXPECT_EQ(aborted->result(), WebResult::ConnectionError);
  EXPECT_EQ(aborted->error(), "Request aborted");
  aborted->abort();  // a second abort is harmless
  EXPECT_EQ(aborted->error(), "Request aborted");

  // Nobody keeps this one: the system still finishes and traces it.
  WebRequest::get(server.url("/hello"));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // No handle to the request was kept, so its URL in the trace is the one sign that it finished.
  auto traced = [&] {
    for (auto& l : traceLines)
      if (l.find(server.url("/hello")) != std::string::npos) return true;
    return false;
  };
  while (!traced() && std::chrono::steady_clock::now() < until) engine.tick();
  EXPECT_TRUE(traced());
}

// A test server outlives the engine here, as in the fixture.
TEST(WebRequestLifetime, EngineShutdownFailsRequestsStillInFlight) {
  TestServer server;
  server.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    res.set_content("late", "text/plain");
  });
  server.start();
  // Declared outside the block so that the result can still be read after the engine is destroyed.
  WebRequestPtr req;
  {
    // The block ends while the handler is still in its 500 ms sleep, so the engine goes away with
    // the request open. Its shutdown has to finish the request as aborted, or a holder would wait
    // on it for good.
    Engine engine;
    engine.log().setEcho(false);
    engine.addSystem(std::make_unique<NetSystem>(engine));
    req = WebRequest::get(server.url("/slow"));
    engine.tick();
  }
  EXPECT_EQ(req->result(), WebResult::ConnectionError);
  EXPECT_EQ(req->error(), "Request aborted");
}

TEST(WebRequestLifetime, RequestsWithoutANetSystemFailAtOnce) {
  // Runs the same checks in two situations: before any engine exists here, and with an engine that
  // has no NetSystem.
  auto check = [](const char* where) {
    for (auto req : {WebRequest::get("http://127.0.0.1:1/"), WebRequest::getTexture("http://127.0.0.1:1/"),
                     WebRequest::post("http://127.0.0.1:1/", "x"),
                     WebRequest::getBlocking("http://127.0.0.1:1/", 1)}) {
      SCOPED_TRACE(where);
      EXPECT_EQ(req->result(), WebResult::ConnectionError);
      // This text differs from the one for a network switched off, so the two causes can be told
      // apart.
      EXPECT_EQ(req->error(), "network unavailable");
      // Aborting a request that failed on creation has to be harmless, as no system is there to
      // handle it.
      req->abort();
    }
  };
  check("no engine");
  Engine engine;
  engine.log().setEcho(false);
  // Creating an engine does not bring a NetSystem with it; it has to be added.
  EXPECT_EQ(NetSystem::active(), nullptr);
  check("engine without network system");
}

}  // namespace
