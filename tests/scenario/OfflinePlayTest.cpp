// Without a network the game stays playable: the connection-lost alert is up from the first
// probe on, and the carousel, a level and its buttons are all reached by taps beside it. A tap
// on a button that the alert covers stops the script, so each tap below proves that button free.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/net/TestServer.h"
#include "tests/scenario/GameRun.h"

namespace {

// The alert is looked at wherever a screen's buttons are tapped: main menu, carousel, the
// level's objective, and in play the info and pause buttons in the top corners beside it.
constexpr const char* kOfflineScript = R"(wait 6
check scene Menus
check active AlertPopup
tap PlayBtn
wait 1.2
check active AlertPopup
tap Level1
wait 4.2
check scene Gameplay
wait 7
check active AlertPopup
tap ObjectiveOkBtn
wait 1
tap InfoBtn
wait 0.5
check active InfoScreen
tap InfoBtn
alert ok
wait 35
check active AlertPopup
tap PauseBtn
wait 0.5
check active PauseScreen
quit
)";

TEST(OfflinePlay, CarouselAndALevelAreReachedByTapsWhileTheAlertIsUpAtEverySize) {
  const std::string unreachable = "http://127.0.0.1:" + std::to_string(nettest::unusedPort()) + "/";
  for (const char* size : {"1280x720", "800x600", "1920x1080"}) {
    SCOPED_TRACE(size);
    scenario::GameRun run = scenario::runGame("offline", kOfflineScript, "", {"--probe", unreachable, "--size", size});
    EXPECT_EQ(run.exitStatus, 0) << "a tap was refused or a check failed; trace in " << run.folder;
    for (const auto* check : run.ofType("check")) EXPECT_TRUE(check->value("ok", false)) << check->dump();
    const auto alerts = run.ofType("alert");
    ASSERT_EQ(alerts.size(), 3u) << "the menus' alert, the level's, and the one after the quiet spell";
    // The alert was dismissed in the frame of the last click on the info button.
    double dismissedAt = -1;
    for (const auto* click : run.ofType("click"))
      if (click->value("button", "").ends_with("/InfoBtn")) dismissedAt = click->value("time", 0.0);
    ASSERT_GE(dismissedAt, 0);
    EXPECT_GE(alerts[2]->value("time", 0.0) - dismissedAt, 30.0) << "the next alert came too soon after a dismissal";
  }
}

}  // namespace
