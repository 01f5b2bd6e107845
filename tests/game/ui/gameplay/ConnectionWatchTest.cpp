// The connection watch of the gameplay scene, against a loopback probe and the
// network layer's simulated outage.
#include <chrono>

#include "sdk/alert/AlertPopup.h"
#include "tests/engine/net/NetFixture.h"
#include "tests/game/ui/gameplay/GameplayUiFixture.h"

namespace gameplaytest {
namespace {

class ConnectionWatchTest : public GameplayUiFixture {
 protected:
  static constexpr const char* kAlertLine =
      R"("type":"alert","title":"No Internet Connection","message":"Check Your Internet Connection And Try Again.")";

  /// Ticks until `n` alerts were traced, for at most a few seconds of wall time.
  void waitForAlerts(size_t n) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (traced(kAlertLine) < n && std::chrono::steady_clock::now() < until) engine.tick();
    ASSERT_EQ(traced(kAlertLine), n);
  }
  /// Ticks until `n` more probes have finished.
  void waitForProbes(size_t n) {
    const size_t target = traced(R"("type":"http")") + n;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (traced(R"("type":"http")") < target && std::chrono::steady_clock::now() < until) engine.tick();
    ASSERT_GE(traced(R"("type":"http")"), target);
  }
};

TEST_F(ConnectionWatchTest, ProbesBackToBackWithoutAlertWhileTheNetworkWorks) {
  enterGameplay();
  waitForProbes(5);
  EXPECT_EQ(traced(R"("type":"http","url":")" + probe.url("/") + R"(","status":200)"), traced(R"("type":"http")"));
  EXPECT_EQ(traced(R"("type":"alert")"), 0u);
  EXPECT_TRUE(manager->connectionWatch().running());
}

TEST_F(ConnectionWatchTest, AlertAfterTheFirstFailureAndAgainAfterDismissalWhileStillDown) {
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
  waitForAlerts(2);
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

TEST_F(ConnectionWatchTest, StopsWhenTheInterfaceIsDisabled) {
  enterGameplay();
  waitForProbes(2);
  // Probes answer over loopback, so the frames of a short wall-clock spell see several of them
  // while the watch runs: the same spell after disabling must see at most the one in flight.
  const auto probesDuring = [&](std::chrono::milliseconds spell) {
    const size_t before = traced(R"("type":"http")");
    const auto until = std::chrono::steady_clock::now() + spell;
    while (std::chrono::steady_clock::now() < until) engine.tick();
    return traced(R"("type":"http")") - before;
  };
  ASSERT_GE(probesDuring(std::chrono::milliseconds(300)), 3u) << "a running watch probes back to back";
  manager->object().setActive(false);
  EXPECT_FALSE(manager->connectionWatch().running());
  EXPECT_LE(probesDuring(std::chrono::milliseconds(300)), 1u) << "at most the probe in flight still finishes";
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
