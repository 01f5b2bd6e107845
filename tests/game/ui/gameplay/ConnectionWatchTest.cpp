// The connection watch of the gameplay scene, against a loopback probe and the
// network layer's simulated outage.
#include <chrono>
#include <thread>

#include "sdk/alert/AlertPopup.h"
#include "tests/engine/net/NetFixture.h"
#include "tests/game/ui/gameplay/GameplayUiFixture.h"

namespace gameplaytest {
namespace {

class ConnectionWatchTest : public GameplayUiFixture {
 protected:
  static constexpr const char* kAlertLine =
      R"("type":"alert","title":"No Internet Connection","message":"Check Your Internet Connection And Try Again.")";

  /// Ticks until `n` alerts were traced, for at most a minute of wall time (the virtual
  /// clock races through the watch's pauses meanwhile).
  void waitForAlerts(size_t n) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (traced(kAlertLine) < n && std::chrono::steady_clock::now() < until) engine.tick();
    ASSERT_EQ(traced(kAlertLine), n);
  }
  /// Ticks until `n` more probes have finished.
  void waitForProbes(size_t n) {
    const size_t target = traced(R"("type":"http")") + n;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (traced(R"("type":"http")") < target && std::chrono::steady_clock::now() < until) engine.tick();
    ASSERT_GE(traced(R"("type":"http")"), target);
  }
};

TEST_F(ConnectionWatchTest, ProbesAtAPaceUnderOneASecondWithoutAlertWhileTheNetworkWorks) {
  enterGameplay();
  const double from = engine.time().realtimeSinceStartup;
  waitForProbes(4);
  const double seconds = engine.time().realtimeSinceStartup - from;
  EXPECT_EQ(traced(R"("type":"http","url":")" + probe.url("/") + R"(","status":200)"), traced(R"("type":"http")"));
  EXPECT_GE(seconds, 3 * ConnectionWatch::kProbeIntervalSeconds) << "4 probes, 3 gaps between them";
  EXPECT_LT(double(traced(R"("type":"http")")) / seconds, 1.0) << "probes a second";
  EXPECT_EQ(traced(R"("type":"alert")"), 0u);
  EXPECT_TRUE(manager->connectionWatch().running());
}

TEST_F(ConnectionWatchTest, AlertAfterTheFirstFailureAndAgainNoSoonerThanTheQuietSpellAfterDismissal) {
  net->setNetworkDown(true);
  enterGameplay();
  waitForAlerts(1);
  EXPECT_FALSE(manager->connectionWatch().running());
  const size_t probesAtAlert = traced(R"("type":"http")");
  EXPECT_EQ(probesAtAlert, 1u) << "the first failed probe ends the watch";
  engine.runFor(1);
  EXPECT_EQ(traced(R"("type":"http")"), probesAtAlert) << "no probes while the alert is up";
  EXPECT_EQ(traced(kAlertLine), 1u);
  EXPECT_TRUE(active("ObjectiveScreen")) << "the game goes on under the alert";

  ASSERT_TRUE(sdk::dismissTopAlert(engine));
  const double dismissedAt = engine.time().realtimeSinceStartup;
  waitForAlerts(2);
  EXPECT_GE(engine.time().realtimeSinceStartup - dismissedAt, ConnectionWatch::kQuietAfterDismissSeconds);
  EXPECT_EQ(traced(R"("type":"http")"), probesAtAlert + 1);

  net->setNetworkDown(false);
  ASSERT_TRUE(sdk::dismissTopAlert(engine));
  waitForProbes(3);
  EXPECT_EQ(traced(kAlertLine), 2u) << "once the network is back, probing goes on without alerts";
  EXPECT_TRUE(manager->connectionWatch().running());
}

TEST_F(ConnectionWatchTest, AnUnreachableProbeCountsAsALostConnection) {
  engine.app().info().probeUrl = "http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/";
  enterGameplay();
  waitForAlerts(1);
}

// The app info's probe time-out is the one the watch waits: a probe answering after a second
// is a lost connection at a fifth of a second, and an answer at a minute's.
TEST_F(ConnectionWatchTest, TheProbeTimeOutOfTheAppInfoIsTheOneWaited) {
  probe.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    res.set_content("ok", "text/plain");
  });
  engine.app().info().probeUrl = probe.url("/slow");
  engine.app().info().probeTimeoutSeconds = 0.2;
  enterGameplay();
  waitForAlerts(1);
  EXPECT_EQ(traced(R"("type":"http")"), 1u);
  EXPECT_EQ(traced(R"(","error":"Request timeout")"), 1u);

  engine.app().info().probeTimeoutSeconds = 60;
  ASSERT_TRUE(sdk::dismissTopAlert(engine));
  engine.runFor(ConnectionWatch::kQuietAfterDismissSeconds);
  waitForProbes(1);
  EXPECT_EQ(traced(R"("url":")" + probe.url("/slow") + R"(","status":200)"), 1u);
  EXPECT_EQ(traced(kAlertLine), 1u);
}

TEST_F(ConnectionWatchTest, StopsWhenTheInterfaceIsDisabled) {
  enterGameplay();
  waitForProbes(2);
  const size_t atStop = traced(R"("type":"http")");
  manager->object().setActive(false);
  EXPECT_FALSE(manager->connectionWatch().running());
  // A probe sent before the stop still finishes: wait for it, however slow the machine.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (net->requestsInFlight() > 0 && std::chrono::steady_clock::now() < until) engine.tick();
  ASSERT_EQ(net->requestsInFlight(), 0u);
  const size_t before = traced(R"("type":"http")");
  EXPECT_LE(before, atStop + 1) << "at most the probe in flight finished";
  engine.runFor(4 * ConnectionWatch::kProbeIntervalSeconds);
  EXPECT_EQ(traced(R"("type":"http")"), before) << "no probe after the watch stopped";
  EXPECT_EQ(net->requestsInFlight(), 0u);
}

TEST_F(ConnectionWatchTest, DismissingWhileTheInterfaceIsHiddenStartsNoWatchAndTheAlertEndsWithItsScene) {
  net->setNetworkDown(true);
  enterGameplay();
  waitForAlerts(1);
  // The level runner hides the whole interface during a cut-scene.
  manager->object().setActive(false);
  ASSERT_TRUE(sdk::dismissTopAlert(engine));
  engine.runFor(0.5);
  EXPECT_EQ(traced(R"("type":"http")"), 1u);
  EXPECT_EQ(traced(R"("level":"error")"), 0u);

  manager->object().setActive(true);
  engine.loadSceneByName("Gameplay");
  engine.tick();
  waitForAlerts(2);
  engine.loadSceneByName("Menus");
  engine.tick();
  EXPECT_EQ(sdk::AlertPopup::top(engine), nullptr) << "a scene change closes the alert of the scene before";
}

}  // namespace
}  // namespace gameplaytest
