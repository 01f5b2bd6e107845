/*
 * Follows the analytics manager from the configuration document to the events handed to the SDK. A
 * test that needs particular settings puts them in `body` before launching; events then go out
 * only if analytics are on and the key is not empty. Log lines and sent events land in one trace,
 * which lets a test compare their order as well as their content. Reports also need a manager that
 * has passed its creation step, and the frame-rate report needs ten seconds of game time.
 */
#include <climits>

#include "tests/game/services/config/ConfigFixture.h"

using namespace configtest;

namespace {

// Start of this manager's ordinary lines as zkLines() returns them; error lines start with "E"
// instead of "I".
const std::string M = "I ZKAnalyticsManager: ";

class AnalyticsManagerTest : public ConfigFixture {
 protected:
  /// Launches with a document switching analytics on with a key (and debug mode as given).
  ZKAnalyticsManager& launchOn(bool debug = false) {
    body = std::string(R"({"AnalyticsEnabled": true, "DebugMode": )") + (debug ? "true" : "false") +
           R"(, "AnalyticsIDs": {"FlurryID": "FLURRYKEY"}})";
    ZKAnalyticsManager& m = launch();
    // Drops what the launch itself wrote and sent, including the start-up events, so a test sees
    // only what its own calls cause.
    clearTrace();
    return m;
  }
  size_t countEvent(const std::string& name) const {
    auto s = sentEvents();
    return size_t(std::count(s.begin(), s.end(), name));
  }
};

TEST_F(AnalyticsManagerTest, AnalyticsOffWritesOneLinePerReportAndSendsNothing) {
  body = R"({"AnalyticsEnabled": false})";
  ZKAnalyticsManager& m = launch();
  clearTrace();
  // Compared with the count afterwards instead of with zero, so sequences already running after
  // the launch do not matter.
  size_t sequences = engine->runningSequenceCount();
  m.LogEvent("Sound_Btn_Click");
  m.LogEvent(ZKAnalyticsEvent::PlayBtn);
  m.LogFPSEvent();
  EXPECT_EQ(zkLines(), std::vector<std::string>(3, M + "Analytics are disabled From Server"));
  EXPECT_EQ(engine->runningSequenceCount(), sequences) << "no sampling starts while analytics are off";
  EXPECT_TRUE(sentEvents().empty());
}

TEST_F(AnalyticsManagerTest, EmptyKeyNeverStartsTheSdk) {
  body = R"({"AnalyticsEnabled": true, "AnalyticsIDs": {"FlurryID": ""}})";
  ZKAnalyticsManager& m = launch();
  auto lines = zkLines();
  // Four is one line at start-up plus one for each of the three start-up events: game launch,
  // version and domain name.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), M + "Flurry Id empty"), 4) << "once at start-up, then per event";
  clearTrace();
  m.LogEvent("Level_Selected");
  EXPECT_EQ(zkLines(), std::vector<std::string>{M + "Flurry Id empty"});
  EXPECT_EQ(sdk::analytics::Agent::active(), nullptr);
}

TEST_F(AnalyticsManagerTest, DebugModeWritesEachEventBeforeSendingIt) {
  ZKAnalyticsManager& m = launchOn(/*debug=*/true);
  auto* agent = sdk::analytics::Agent::active();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->options().logEnabled);
  m.LogEvent("Pause_Btn_Clicked");
  // In trace order: the tagged line, then the event handed to the SDK.
  std::vector<std::string> order;
  // Walks the raw trace because zkLines() and sentEvents() are separate lists and could not show
  // which entry came first.
  for (const auto& t : trace) {
    if (t["type"] == "analytics") order.push_back("sent " + t["event"].get<std::string>());
    else if (t["type"] == "log" && t["text"].get<std::string>().rfind("ZKLogsManager", 0) == 0) order.push_back(t["text"]);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"ZKLogsManager: ZKAnalyticsManager: ZKAnalytics EVENT: Pause_Btn_Clicked",
                                             "sent Pause_Btn_Clicked"}));
}

TEST_F(AnalyticsManagerTest, StartUpEventsFollowTheAppliedConfigurationInOrder) {
  launch();
  std::vector<std::string> order;
  for (const auto& t : trace) {
    // Takes in every analytics event without filtering by name, so one sent before the
    // configuration was applied, or an extra one, changes the list and fails.
    if (t["type"] == "analytics") order.push_back(t["event"]);
    else if (t["type"] == "log" && t["text"] == "ZKLogsManager: ZKAnalyticsManager: Analytics are enabled From Server Side")
      order.push_back("(configuration applied)");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"(configuration applied)", "GameLaunch_com.zk.schoolmissions",
                                             "VersionNo_1.0", "DomainName_ZEKORA_DOT_COM"}));
}

TEST_F(AnalyticsManagerTest, NumbersGoIntoNamesAsAbsoluteValues) {
  ZKAnalyticsManager& m = launchOn();
  m.LogEvent(ZKAnalyticsEvent::LevelComplete, -5);
  // The name for PlayBtn has no place for a number, so the 7 leaves no mark in the event.
  m.LogEvent(ZKAnalyticsEvent::PlayBtn, 7);
  // INT_MIN has no positive counterpart in int. The expected 2147483648 is only reached if the
  // absolute value is taken in a wider type.
  m.LogEvent(ZKAnalyticsEvent::LevelFailed, INT_MIN);
  m.LogEvent(static_cast<ZKAnalyticsEvent>(99));
  EXPECT_EQ(sentEvents(), (std::vector<std::string>{"level_5_complete", "play_btn_click", "level_2147483648_failed",
                                                    "unrecognized"}));
}

TEST(EventNamesTest, EveryValueHasItsName) {
  // Each row is called with the number 3, so a 3 in the text marks the names that carry a number.
  // The texts are compared exactly, unusual spellings included. The values 25, 33 and -1 give the
  // fallback name.
  const std::pair<int, const char*> rows[] = {
      {0, "DomainName"}, {1, "VersionNo"}, {2, "GameLaunch"}, {3, "play_btn_click"}, {4, "settings_btn_click"},
      {5, "rateus_btn_click"}, {6, "rateus_in_game"}, {7, "rateus_yes"}, {8, "rateus_no"},
      {9, "moregames_btn_click"}, {10, "exit_btn_click"}, {11, "help_ban_click"}, {12, "shop_open"},
      {13, "watch_video_UnlcokLVL"}, {14, "watch_video_EarnCoins"}, {15, "player_3_purchased"},
      {16, "player_3_selected"}, {17, "vehicle_3_purchased"}, {18, "vehicle_3_selected"},
      {19, "weapon_3_purchased"}, {20, "weapon_3_selected"}, {21, "tool_3_purchased"}, {22, "tool_3_selected"},
      {23, "item_3_purchased"}, {24, "item_3_selected"}, {25, "unrecognized"}, {26, "level_3_play"},
      {27, "level_3_failed"}, {28, "level_3_complete"}, {29, "gamemode_3_selected"}, {30, "OnApplicationPause"},
      {31, "OnApplicationResume"}, {32, "OnApplicationQuit"}, {33, "unrecognized"}, {-1, "unrecognized"},
  };
  for (auto [value, name] : rows)
    EXPECT_EQ(ZKAnalyticsManager::getStringFromEventType(static_cast<ZKAnalyticsEvent>(value), 3), name) << value;
}

TEST_F(AnalyticsManagerTest, ReportingBeforeTheCreationStepIsRefused) {
  ZKAnalyticsManager* early = nullptr;
  engine->buildObjects([&](eng::Engine& e) {
    eng::Object& o = e.createObject("Early");
    o.setActive(false);  // never created, so the run has no manager yet
    early = &o.addComponent<ZKAnalyticsManager>();
  });
  // Switched on by hand so that the refusal comes from the missing manager and not from analytics
  // being off.
  early->_AnalyticsEnabled = true;
  early->LogEvent("x");
  early->LogFPSEvent();
  EXPECT_EQ(zkLines(), std::vector<std::string>(2, "E ZKAnalyticsManager: LOAD SPLASH SCREEN ANALYTICS NOT WORKING..."));
}

TEST_F(AnalyticsManagerTest, ASecondManagerDestroysItselfAndTheRunStartsOnce) {
  engine->registerScene("Splash", [](eng::Engine& e) { buildConfigServices(e); });
  engine->registerScene("Menus", [](eng::Engine& e) { e.createObject("MenusRoot"); });
  // The second visit to Splash builds the services again while the first manager is still alive,
  // and two frames per scene give the copies time to destroy themselves.
  for (const char* scene : {"Splash", "Menus", "Splash"}) {
    ASSERT_TRUE(engine->loadSceneByName(scene));
    engine->runFrames(2);
  }
  EXPECT_EQ(engine->findObjectsOfType<ZKAnalyticsManager>().size(), 1u);
  EXPECT_EQ(engine->findObjectsOfType<ZKAllPluginsDonotDestroy>().size(), 1u);
  EXPECT_EQ(engine->findObjectsOfType<ZKLogsManager>().size(), 1u);
  EXPECT_EQ(requestCount(), 1u);
  EXPECT_EQ(countEvent("GameLaunch_com.zk.schoolmissions"), 1u);
  ASSERT_NE(ZKAnalyticsManager::Instance(), nullptr);
  EXPECT_TRUE(ZKAnalyticsManager::Instance()->object().persistent());
  EXPECT_EQ(ZKAnalyticsServerController::onPopulateZKAdsParmsCallback.size(), 1u) << "the copy subscribed to nothing";
}

TEST_F(AnalyticsManagerTest, QuitIsReportedAndPauseIsNot) {
  launchOn();
  engine->setApplicationPaused(true);
  engine->tick();
  engine->setApplicationPaused(false);
  engine->notifyQuit();
  // The whole list is compared, so a pause or resume event would fail here, although both have
  // names in the table above.
  EXPECT_EQ(sentEvents(), std::vector<std::string>{"OnApplicationQuit"});
}

TEST(FrameRateTest, RoundsHalvesToTheEvenNeighbour) {
  // 59.5 goes up to 60 but 58.5 goes down to 58, and 0.5 to 0. Rounding halves upwards would give
  // 59 and 1 for the last two.
  const std::pair<double, int> rows[] = {{59.5, 60}, {58.5, 58}, {59.4, 59}, {60.49, 60}, {0.5, 0}};
  for (auto [rate, expected] : rows) EXPECT_EQ(ZKAnalyticsManager::roundFrameRate(rate), expected) << rate;
}

TEST_F(AnalyticsManagerTest, FrameRateIsReportedAfterTenSecondsOfGameTime) {
  ZKAnalyticsManager& m = launchOn(/*debug=*/true);
  m.LogFPSEvent();
  // 9.5 seconds and then 1.0 more put the ten-second mark between the two checks, with half a
  // second to spare on each side.
  engine->runFor(9.5);
  EXPECT_TRUE(m.isCalculatingDeltaTime);
  EXPECT_TRUE(sentEvents().empty());
  engine->runFor(1.0);
  EXPECT_FALSE(m.isCalculatingDeltaTime);
  EXPECT_EQ(sentEvents(), std::vector<std::string>{"FPS_60"}) << "the virtual clock runs at 60 frames a second";
  auto lines = zkLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), M + "ZKAnalytics EVENT: FPS_60"), lines.end());
}

TEST_F(AnalyticsManagerTest, NoFrameRateWhileTimeStandsStill) {
  ZKAnalyticsManager& m = launchOn();
  engine->setTimeScale(0);
  m.LogFPSEvent();
  // Three times the normal wait, but at time scale 0 no game time passes and the report stays
  // pending.
  engine->runFor(30);
  EXPECT_TRUE(sentEvents().empty());
  EXPECT_TRUE(m.isCalculatingDeltaTime) << "the average keeps running on real frame times";
  engine->setTimeScale(1);
  // The ten seconds are counted from here. The result is still 60 because the average uses real
  // frame times, which the stopped clock did not distort.
  engine->runFor(10.5);
  EXPECT_EQ(sentEvents(), std::vector<std::string>{"FPS_60"});
}

TEST_F(AnalyticsManagerTest, DiagnosticLogWritesWithoutAComponent) {
  ZKLogsManager::DebugLog("CrossPromoClientController", "hello");
  ZKLogsManager::DebugLogError("ZKAnalyticsServerController", "Dear Developer Select Domain Name");
  EXPECT_EQ(zkLines(), (std::vector<std::string>{"I CrossPromoClientController: hello",
                                                 "E ZKAnalyticsServerController: Dear Developer Select Domain Name"}));
  // Writing through the static calls must not create an instance as a side effect.
  EXPECT_EQ(ZKLogsManager::instance(), nullptr);
}

}  // namespace
