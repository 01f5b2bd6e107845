/*
 * These tests run the menus controller inside the fixture's scene and watch what it does to
 * panels, music, time scale, scene loading and opened web pages. Optional services are requested
 * with withAnalytics, withAds and withSound, which take effect only when the scene is built, so
 * they come before openMenus. Most steps call the manager's methods directly with a tagged button,
 * then read the panels' active state and the recorded trace lines. Positions in that trace prove
 * the order of events, and engine.runFor moves game time across the delays.
 */
#include "game/ui/menus/GTMenusManager.h"

#include <gtest/gtest.h>

#include <chrono>

#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/GTMoreGames.h"
#include "tests/game/ui/menus/MenusFixture.h"

namespace {

using menustest::MenusFixture;

class MenusManagerTest : public MenusFixture {};

TEST_F(MenusManagerTest, ArrivingSetsNormalSpeedAndSixtyFramesPerSecond) {
  withAnalytics();
  withAds();
  engine.setTimeScale(0);  // as a paused level leaves it
  openMenus();
  // The whole list is compared, so a second report on arrival would fail as well.
  EXPECT_EQ(analyticsEvents(), std::vector<std::string>{"MainMenu_Screen"});
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const nlohmann::json& j) { return j.value("op", "") == "request_banner_show"; }),
            1)
      << "the menus put the banner up when they open";
  EXPECT_EQ(engine.timeScale(), 1.f);
  EXPECT_EQ(engine.app().targetFrameRate(), GTMenusManager::kTargetFrameRate);
  EXPECT_EQ(GTMenusManager::Instance.get(), manager);
}

TEST_F(MenusManagerTest, EachMainMenuCodeOpensItsPanelOnTopOfTheMainMenuAndReportsIt) {
  withAnalytics();
  withAds();
  withSound();
  openMenus();
  // Says where the interstitial request falls relative to the analytics event of the same press.
  enum Ad { NoAd, AdAfterEvent, AdBeforeEvent };
  struct Case {
    const char* tag;
    eng::Object* panel;    // nullptr: the code opens nothing
    const char* reported;  // event name, "" for none
    Ad ad = NoAd;
    const char* placement = "";  // where the interstitial is asked for
  };
  // The table below keeps only c_str() pointers, so these strings have to stay alive as long as
  // the cases do.
  const std::string settingsBtn = eventText(ZKAnalyticsEvent::SettingsBtn), exitBtn = eventText(ZKAnalyticsEvent::ExitBtn),
                    playBtn = eventText(ZKAnalyticsEvent::PlayBtn), moreBtn = eventText(ZKAnalyticsEvent::MoreGamesBtn),
                    rateBtn = eventText(ZKAnalyticsEvent::RateUsBtn);
  // Codes that open nothing still have to click. "3 " with its trailing space must not be taken
  // for 3, and code 6 reports without opening a panel.
  const Case cases[] = {
      {"0", nullptr, ""},
      {"1", settingsScreen, settingsBtn.c_str(), AdAfterEvent, "Settings"},
      {"2", exitScreen, exitBtn.c_str(), AdAfterEvent, "Quit"},
      {"3", levelScreen, playBtn.c_str(), AdBeforeEvent, "MainMenu"},
      {"4", nullptr, ""},
      {"5", moreGamesScreen, moreBtn.c_str()},
      {"6", nullptr, rateBtn.c_str()},
      {"7", nullptr, ""},
      {"-1", nullptr, ""},
      {"Play", nullptr, ""},
      {"", nullptr, ""},
      {"3 ", nullptr, ""},
  };
  eng::Object* const panels[] = {settingsScreen, exitScreen, levelScreen, moreGamesScreen};
  for (const Case& c : cases) {
    // These three marks are taken before the press, so that each case judges only what its own
    // press added to the shared trace.
    size_t before = analyticsEvents().size();
    size_t from = trace.size();
    size_t clicks = timesPlayed("BTNClickSFX");
    manager->menusButtonClick(mainMenuButton(c.tag));
    EXPECT_EQ(timesPlayed("BTNClickSFX"), clicks + 1) << "code \"" << c.tag << "\" clicks once";
    for (eng::Object* p : panels) EXPECT_EQ(p->activeSelf(), p == c.panel) << "code \"" << c.tag << "\" " << p->name();
    EXPECT_TRUE(mainMenu->activeSelf()) << "code \"" << c.tag << "\" must leave the main menu up";
    std::vector<std::string> events = analyticsEvents();
    // Events past the old count belong to this press; comparing the full list also catches an
    // extra one.
    std::vector<std::string> reported(events.begin() + long(before), events.end());
    EXPECT_EQ(reported, *c.reported ? std::vector<std::string>{c.reported} : std::vector<std::string>{})
        << "code \"" << c.tag << "\"";
    int ad = traceIndex(isInterstitialRequest, from);
    int event = *c.reported ? traceIndex([&](const nlohmann::json& j) { return isEvent(j, c.reported); }, from) : -1;
    EXPECT_EQ(ad >= 0, c.ad != NoAd) << "code \"" << c.tag << "\" interstitial";
    if (c.ad != NoAd) {
      // Both are indices into the same trace, so the smaller one happened first. For code 3 the ad
      // must come before the event, for codes 1 and 2 after it.
      EXPECT_EQ(ad < event, c.ad == AdBeforeEvent) << "code \"" << c.tag << "\" order";
    }
    std::vector<std::string> placements;
    for (size_t i = from; i < trace.size(); ++i)
      if (trace[i].value("op", "") == "request_interstitial") placements.push_back(trace[i].value("placement", ""));
    EXPECT_EQ(placements, *c.placement ? std::vector<std::string>{c.placement} : std::vector<std::string>{})
        << "code \"" << c.tag << "\"";
    // A press leaves its panel open, so all are closed by hand; otherwise the next case would find
    // two panels up.
    for (eng::Object* p : panels) p->setActive(false);
  }
  EXPECT_FALSE(engine.app().quitRequested());
  EXPECT_TRUE(openedUrls.empty()) << "the rate code only reports; the store page is GoToRateUs";
}

TEST_F(MenusManagerTest, BackHidesTheSubScreenAndShowsTheMainMenu) {
  openMenus();
  manager->menusButtonClick(mainMenuButton("3"));
  engine.runFor(1.1);  // the carousel hands over: the main menu goes away behind it
  ASSERT_FALSE(mainMenu->activeSelf());
  manager->backToMainMenuFrom(*levelScreen);
  EXPECT_TRUE(mainMenu->activeSelf());
  EXPECT_FALSE(levelScreen->activeSelf());
}

TEST_F(MenusManagerTest, QuitConfirmationQuitsOnlyOnANonZeroCode) {
  openMenus();
  manager->menusButtonClick(mainMenuButton("2"));
  for (const char* unreadable : {"", "yes"}) {
    manager->exitScreenBtnActions(mainMenuButton(unreadable));
    EXPECT_FALSE(engine.app().quitRequested()) << "code \"" << unreadable << "\"";
    EXPECT_TRUE(exitScreen->activeSelf()) << "code \"" << unreadable << "\" does nothing";
  }
  // Hidden first, so that the check after code 0 proves the main menu was brought back and had not
  // simply stayed up.
  mainMenu->setActive(false);
  manager->exitScreenBtnActions(mainMenuButton("0"));
  EXPECT_FALSE(engine.app().quitRequested());
  EXPECT_FALSE(exitScreen->activeSelf()) << "code 0 closes the panel";
  EXPECT_TRUE(mainMenu->activeSelf());

  // Code 0 has just closed the panel, so it is reopened before confirming with code 1.
  exitScreen->setActive(true);
  manager->exitScreenBtnActions(mainMenuButton("1"));
  EXPECT_TRUE(engine.app().quitRequested());
  EXPECT_EQ(traced("quit").size(), 1u);
}

TEST_F(MenusManagerTest, ChosenLevelStopsTheMusicShowsTheCoverThenTheIconAndLoadsGameplayFourSecondsLater) {
  withSound();
  withAds();
  openMenus();
  ASSERT_TRUE(musicPlaying());
  size_t from = trace.size();
  // Raised directly, without the carousel, so the test covers only the manager's answer to the
  // event.
  GTLevelSelection::OnLvlClicked.raise();
  EXPECT_FALSE(musicPlaying());
  const int ad = traceIndex([](const nlohmann::json& j) { return j.value("op", "") == "request_interstitial"; }, from);
  ASSERT_GE(ad, 0);
  EXPECT_EQ(trace[size_t(ad)].value("placement", ""), "Level_Start");
  EXPECT_TRUE(cover->activeSelf());
  EXPECT_FALSE(coverIcon->activeSelf());
  // Time after the event runs 0.95, 1.05, 3.90 and 4.05 seconds: the icon must appear between the
  // first two, the gameplay scene between the last two.
  engine.runFor(0.95);
  EXPECT_FALSE(coverIcon->activeSelf());
  engine.runFor(0.1);
  EXPECT_TRUE(coverIcon->activeSelf());
  engine.runFor(2.85);
  EXPECT_EQ(engine.activeSceneName(), "Menus");
  engine.runFor(0.15);
  EXPECT_EQ(engine.activeSceneIndex(), GTMenusManager::kGameplaySceneIndex);
}

TEST_F(MenusManagerTest, ComingBackFromAPausedLevelRestartsTheMenuMusicAtNormalSpeed) {
  withSound();
  openMenus();
  GTSoundManager* first = GTSoundManager::instance_.get();
  engine.loadSceneByName("Gameplay");
  engine.tick();
  // A level left while paused has time scale 0, which would hold back anything timed in the menus
  // if arriving did not reset it.
  engine.setTimeScale(0);
  openMenus();
  EXPECT_EQ(engine.timeScale(), 1.f);
  // One start for each of the two arrivals.
  EXPECT_EQ(timesPlayed("MMMusic"), 2u);
  EXPECT_TRUE(musicPlaying());
  // The scene build asks for a sound manager on the second visit too. The same pointer and a count
  // of one show that the first survived the scene change and no second one stayed.
  EXPECT_EQ(GTSoundManager::instance_.get(), first);
  EXPECT_EQ(engine.findObjectsOfType<GTSoundManager>().size(), 1u);
}

// OnLvlClicked is static and outlives the scene, so a subscription left behind would call into a
// manager that is already destroyed.
TEST_F(MenusManagerTest, LeavingTheMenusUnsubscribesFromTheLevelSelection) {
  openMenus();
  EXPECT_EQ(GTLevelSelection::OnLvlClicked.size(), 1u);
  engine.loadSceneByName("Gameplay");
  engine.tick();
  EXPECT_TRUE(GTLevelSelection::OnLvlClicked.empty());
  EXPECT_EQ(GTMenusManager::Instance.get(), nullptr);
}

TEST_F(MenusManagerTest, StoreAndPrivacyPagesAreBuiltFromTheAppSettings) {
  withAnalytics();
  // The host ends in a slash here and has none in the next test; the expected address has exactly
  // one slash after the host in both.
  engine.app().info().storeHost = "https://store.example/";
  engine.app().info().identifier = "com.zk.schoolmissions";
  engine.app().info().privacyPage = "https://zk.example/privacy";
  openMenus();
  manager->GoToRateUs();
  manager->PrivacyPolicy();
  manager->PrivacyAnalytics();
  manager->PrivacyNoBtn();
  // Four calls give three events after the arrival event, and only two opened pages.
  EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"MainMenu_Screen", eventText(ZKAnalyticsEvent::RateUsYes),
                                                         "Privacy_Policy_Btn_Clicked", "Privacy_Policy_No_Btn_Clicked"}));
  EXPECT_EQ(openedUrls, (std::vector<std::string>{"https://store.example/store/apps/details?id=com.zk.schoolmissions",
                                                  "https://zk.example/privacy"}));
}

TEST_F(MenusManagerTest, StoreAndPrivacyPagesOverPlainHttpAreRefusedWithAnErrorLine) {
  engine.app().info().storeHost = "http://store.example";
  engine.app().info().privacyPage = "http://zk.example/privacy";
  // The space in this name has to appear as %20 in the address that is refused below.
  engine.app().info().developerAccount = "ZK Games";
  openMenus();
  manager->GoToRateUs();
  manager->PrivacyPolicy();
  GTMoreGames* more = nullptr;
  // The fixture's scene has no GTMoreGames, so one is added to the running scene to cover the
  // third way of opening a page.
  engine.buildObjects([&](eng::Engine& e) { more = &e.createObject("DeveloperPage").addComponent<GTMoreGames>(); });
  more->moreAppsButtonAction();
  EXPECT_EQ(openedUrls, std::vector<std::string>{});
  std::vector<std::string> refused;
  for (const auto& j : traced("log"))
    if (j.value("level", "") == "error") refused.push_back(j.value("text", ""));
  // The complete list of error lines, in the order of the calls, so a page refused silently or
  // twice would fail.
  EXPECT_EQ(refused, (std::vector<std::string>{
                         "Refused to open web page \"http://store.example/store/apps/details?id=com.zk.schoolmissions\": "
                         "only https pages are opened",
                         "Refused to open web page \"http://zk.example/privacy\": only https pages are opened",
                         "Refused to open web page \"http://store.example/store/apps/developer?id=ZK%20Games\": "
                         "only https pages are opened"}));
}

TEST_F(MenusManagerTest, WatchesTheConnectionWhileTheMenusAreUp) {
  openMenus();
  // Half a second with a working connection first, to show that the alert comes from the loss and
  // not from opening the menus.
  engine.runFor(0.5);
  EXPECT_TRUE(traced("alert").empty());
  net->setNetworkDown(true);
  // The watch notices at its next probe, or when the one in flight fails: a few seconds of game
  // time, and on a loaded machine a probe already answered takes its wall-clock time.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (traced("alert").empty() && std::chrono::steady_clock::now() < giveUp) engine.runFor(0.1);
  // Keeps running after the first alert, so that a second one for the same failure would be
  // counted.
  engine.runFor(0.5);
  auto alerts = traced("alert");
  ASSERT_EQ(alerts.size(), 1u) << "one alert per failed watch";
  EXPECT_EQ(alerts[0].value("title", ""), "No Internet Connection");
  EXPECT_NE(manager->connectionWatch().shownAlert(), nullptr);
}

}  // namespace
