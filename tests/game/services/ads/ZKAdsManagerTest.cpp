/*
 * Runs the ads manager against a mediation system living inside the engine and reads the results
 * from the recorded ad operations, the log lines and the visibility of banners and panels. The
 * mediation system is installed before the manager is built; initialisation then reports only
 * after some engine time, and banners exist from that point on. An interstitial request with
 * nothing cached goes to the house interstitial, which hides the standard banner while it is up.
 * Time moves only through the engine's ticks and runs, so the durations below decide which stage
 * of loading or watching a check sees.
 */
#include "game/services/ads/ZKAdsManager.h"

#include <gtest/gtest.h>

#include "tests/game/services/ads/AdsFixture.h"

using namespace adstest;
using sdk::mediation::BannerView;

namespace {

using ZKAdsManagerTest = AdsFixture;

// ---- start-up

TEST_F(ZKAdsManagerTest, FirstRunInitialisesWithConsentAndSixtyFramesThenRequestsBothBanners) {
  auto& sdk = installSdk();
  ZKAdsManager& m = buildManager();
  engine.tick();
  EXPECT_EQ(engine.app().targetFrameRate(), 60);
  EXPECT_EQ(adOps("initialize").size(), 1u);
  EXPECT_EQ(adOps("consent").size(), 1u) << "the privacy dialog is part of the configuration";
  // After one tick initialisation has been requested but has not reported, so there is no banner
  // yet. The half second that follows covers both the report and the loading of the banners.
  EXPECT_EQ(m.standardBanner(), nullptr);
  engine.runFor(0.5);
  EXPECT_EQ(countLog("[Mediation] OnSdkInitializedEvent, success:True, error: No error"), 1u);
  ASSERT_NE(m.standardBanner(), nullptr);
  ASSERT_NE(m.mediumRectangle(), nullptr);
  EXPECT_EQ(m.standardBanner()->size(), sdk::mediation::BannerSize::Standard);
  EXPECT_EQ(m.standardBanner()->positionFlags(), sdk::mediation::kBannerTop | sdk::mediation::kBannerHorizontalCenter);
  EXPECT_EQ(m.mediumRectangle()->positionFlags(), uint32_t(sdk::mediation::kBannerLeft));
  EXPECT_TRUE(m.standardBanner()->visible()) << "a loaded banner shows without a show request";
  EXPECT_EQ(countLog("[Mediation] OnBannerAdLoadedEvent event received"), 1u) << "the rectangle has no handlers";
  // A successful start subscribes one handler to each of these events. The failed start further
  // down expects the lists it checks to be empty.
  EXPECT_EQ(sdk.onInterstitialOpened.size(), 1u);
  EXPECT_EQ(sdk.onRewardedReceivedReward.size(), 1u);
}

TEST_F(ZKAdsManagerTest, SmartBannerSpansTheTopWithoutACentreFlag) {
  ZKAdsManager& m = readyManager(/*smart=*/true);
  ASSERT_NE(m.standardBanner(), nullptr);
  EXPECT_EQ(m.standardBanner()->size(), sdk::mediation::BannerSize::Smart);
  // The flags are compared as a whole, so a centre bit left over from the standard layout would
  // fail here.
  EXPECT_EQ(m.standardBanner()->positionFlags(), uint32_t(sdk::mediation::kBannerTop));
}

TEST_F(ZKAdsManagerTest, FailedInitialisationLogsFalseAndRequestsNothing) {
  auto s = quickSettings();
  s.failInitialization = true;
  auto& sdk = installSdk(s);
  ZKAdsManager& m = buildManager();
  engine.runFor(1);
  EXPECT_EQ(countLog("[Mediation] OnSdkInitializedEvent, success:False, error: Initialization failed: the settings make it fail"), 1u);
  EXPECT_EQ(sdk.bannerCount(), 0u);
  EXPECT_TRUE(adOps("banner_create").empty());
  EXPECT_TRUE(sdk.onInterstitialError.empty());
  EXPECT_TRUE(sdk.onRewardedClosed.empty());
  // With no banner created, a show request has nothing to act on and must leave the hide flag as
  // it was.
  m.showBanner();
  EXPECT_FALSE(m.isDevBannerHide());
}

TEST_F(ZKAdsManagerTest, ASecondManagerDestroysItselfAndTheSdkInitialisesOnce) {
  installSdk();
  ZKAdsManager& first = buildManager();
  engine.tick();
  ZKAdsManager& second = buildManager();
  // The Ref turns false once its object is destroyed, so the copy can be asked about afterwards
  // without touching `second`, which no longer refers to a living component by then.
  eng::Ref<eng::Object> secondObject(&second.object());
  engine.runFor(0.5);
  EXPECT_FALSE(secondObject) << "the copy's object is gone";
  EXPECT_EQ(ZKAdsManager::Instance(), &first);
  EXPECT_TRUE(first.object().persistent());
  EXPECT_EQ(adOps("initialize").size(), 1u);
  EXPECT_EQ(countLog("[Mediation] OnSdkInitializedEvent, success:True, error: No error"), 1u);
}

TEST_F(ZKAdsManagerTest, InstanceFindsAnUnrecordedManagerAndIsNullWithoutOne) {
  EXPECT_EQ(ZKAdsManager::Instance(), nullptr);
  installSdk();
  ZKAdsManager& m = buildManager();
  // Clears the recorded instance while the component lives on, so that Instance() has to look the
  // manager up in the engine.
  ZKAdsManager::_instance.reset();
  EXPECT_EQ(ZKAdsManager::Instance(), &m);
}

TEST_F(ZKAdsManagerTest, PauseAndResumeWriteOneLineEach) {
  readyManager();
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);
  EXPECT_EQ(countLog("ZKAdsManager: OnApplicationPause: True"), 1u);
  EXPECT_EQ(countLog("ZKAdsManager: OnApplicationPause: False"), 1u);
}

// ---- interstitials

TEST_F(ZKAdsManagerTest, InterstitialsAreNotCappedAndGoOutUnderTheMemberName) {
  ZKAdsManager& m = readyManager();
  auto* sdk = sdk::mediation::Mediation::find(engine);
  m.ShowInterstitial(PlaceholderName::Level_Start);
  engine.tick();
  // The open ad must be closed before the next request, and the 0.3 seconds then let the slot fill
  // again. Without that wait the second request would count as not cached and never reach the SDK.
  ASSERT_TRUE(sdk->closeFullScreenAd());
  engine.runFor(0.3);  // the next one caches
  m.ShowInterstitial(PlaceholderName::Level_Complete);
  engine.tick();
  EXPECT_EQ(adOps("show_interstitial"), (std::vector<std::string>{"Level_Start", "Level_Complete"}));
  EXPECT_EQ(countLog("[Mediation] Interstitial ad requested"), 2u);
  EXPECT_EQ(countLog("[Mediation] Interstitial ad has not been cached."), 0u);
  EXPECT_EQ(countLog("[Mediation] Interstitial ad opened"), 2u);
  // Two opened but one closed: the Level_Complete ad is still on screen when the test ends.
  EXPECT_EQ(countLog("[Mediation] Interstitial ad closed"), 1u);
}

TEST_F(ZKAdsManagerTest, AnInterstitialAskedForWhileTheNextOneLoadsFallsBackOnTheHouseOne) {
  ZKAdsManager& m = readyManager();
  CrossPromoInterstitial& house = houseInterstitial(true);
  auto* sdk = sdk::mediation::Mediation::find(engine);
  m.ShowInterstitial(PlaceholderName::Level_Start);
  engine.tick();
  ASSERT_TRUE(sdk->closeFullScreenAd());
  // The interstitial slot reloads while the rewarded one stays cached: readiness is per slot.
  ASSERT_TRUE(sdk->isRewardedReady());
  ASSERT_FALSE(sdk->isInterstitialReady());
  m.ShowInterstitial(PlaceholderName::Level_Complete);
  // The list still holds just the first placement, because a request made while the slot is empty
  // is not passed on to the SDK. It leaves one log line and opens the house panel instead.
  EXPECT_EQ(adOps("show_interstitial"), std::vector<std::string>{"Level_Start"});
  EXPECT_EQ(countLog("[Mediation] Interstitial ad has not been cached."), 1u);
  EXPECT_TRUE(house._interstitialPanel->activeSelf());
}

// Each case needs an engine of its own (only one may exist at a time), so no fixture engine here.
TEST(ZKAdsManagerBeforeInitTest, TheHouseInterstitialServesOnlyWhenLoaded) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "house loaded" : "house empty");
    AdsFixture::forgetRun();
    eng::Engine local;
    local.log().setEcho(false);
    // Declared inside the loop, so each round counts its log lines from zero.
    std::vector<std::string> lines;
    local.trace().setListener([&](const std::string& l) {
      auto j = nlohmann::json::parse(l);
      if (j["type"] == "log") lines.push_back(j["text"]);
    });
    local.addSystem(std::make_unique<sdk::mediation::Mediation>(local, quickSettings()));
    ZKAdsManager* m = nullptr;
    CrossPromoInterstitial* house = nullptr;
    local.buildObjects([&](eng::Engine& e) {
      m = &e.createObject("ZKAdsManager").addComponent<ZKAdsManager>();
      house = &AdsFixture::addHouseInterstitial(e);
    });
    // The flag is set by hand, before the request, so neither round depends on pictures being
    // loaded.
    house->_isLoaded = loaded;
    local.tick();  // first run: initialisation has started, nothing has reported yet
    m->ShowInterstitial(PlaceholderName::Game_Over);
    // The line is expected in both rounds, since the SDK has nothing cached either way. The flag
    // decides only whether the house panel opens.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Mediation] Interstitial ad has not been cached."), 1);
    EXPECT_EQ(house->_interstitialPanel->activeSelf(), loaded);
    EXPECT_EQ(m->isCrossPromoInterstitialEnabled(), loaded);
  }
}

// ---- rewarded ads

TEST_F(ZKAdsManagerTest, RewardWatchedToTheEndCallsBackOnceWithBothStringsInOrder) {
  ZKAdsManager& m = readyManager();
  std::vector<std::pair<std::string, std::string>> calls;
  m.ShowRewardedVideo(PlaceholderName::MainMenuRewarded,
                      [&](const std::string& state, const std::string& tag) { calls.emplace_back(state, tag); });
  EXPECT_EQ(adOps("show_rewarded"), (std::vector<std::string>{"MainMenuRewarded"}));
  // Long enough to reach the reward while the ad is still open. The callback therefore comes with
  // the reward, and closing the ad afterwards must not repeat it.
  engine.runFor(1.2);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "incentivized_result_complete");
  EXPECT_EQ(calls[0].second, "ZK_rewardedReceiveReward");
  EXPECT_EQ(countLog("[Mediation] Rewarded ad received reward"), 1u);
  sdk::mediation::Mediation::find(engine)->closeFullScreenAd();
  engine.tick();
  EXPECT_EQ(calls.size(), 1u) << "closing after the reward calls nothing more";
  EXPECT_EQ(countLog("[Mediation] Rewarded ad closed"), 1u);
}

TEST_F(ZKAdsManagerTest, ClosingARewardedAdEarlyCallsNothing) {
  ZKAdsManager& m = readyManager();
  int calls = 0;
  m.ShowRewardedVideo(PlaceholderName::ItemSelectionRewarded, [&](auto&, auto&) { ++calls; });
  engine.runFor(0.5);
  ASSERT_TRUE(engine.findObjectByPath("MediationRewardedClose"));
  // Closes through the on-screen button half a second in, before the reward is due, as a player
  // would.
  EXPECT_EQ(ui.tap(*ui.findButton("MediationRewardedClose")), "");
  // Runs well past the 1.2 seconds that are enough for a reward in the test above, so a reward
  // paid out late would be caught.
  engine.runFor(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(countLog("[Mediation] Rewarded ad opened"), 1u);
  EXPECT_EQ(countLog("[Mediation] Rewarded ad closed"), 1u);
  EXPECT_EQ(countLog("[Mediation] Rewarded ad received reward"), 0u);
}

TEST_F(ZKAdsManagerTest, RewardedWithNothingReadyLogsTwoLinesAndKeepsTheEarlierCallback) {
  ZKAdsManager& m = readyManager();
  std::vector<std::string> called;
  m.ShowRewardedVideo(PlaceholderName::MainMenuRewarded, [&](auto&, auto&) { called.push_back("first"); });
  // While the first one is up nothing else is ready.
  m.ShowRewardedVideo(PlaceholderName::LvlRetryRewarded, [&](auto&, auto&) { called.push_back("second"); });
  // The two lines must be neighbours, and the second one ends in the name of the refused
  // placement, here LvlRetryRewarded.
  std::vector<std::string> l = logs();
  auto at = std::find(l.begin(), l.end(), "[Mediation] Reward video ad has not been cached.");
  ASSERT_NE(at, l.end());
  ASSERT_NE(at + 1, l.end());
  EXPECT_EQ(*(at + 1), "Rewarded_Video_Not_Available_OnLvlRetryRewarded");
  engine.runFor(1.2);
  // A refused request must not replace the stored callback. Otherwise the reward for the ad
  // already on screen would be credited to "second".
  EXPECT_EQ(called, (std::vector<std::string>{"first"}));
  EXPECT_EQ(adOps("show_rewarded").size(), 1u);
}

// ---- standard banner and the house interstitial

TEST_F(ZKAdsManagerTest, ShowBannerWhileTheHouseInterstitialIsUpWaitsForItToClose) {
  ZKAdsManager& m = readyManager();
  CrossPromoInterstitial& house = houseInterstitial(true);
  engine.tick();
  house.showInterstitial();
  EXPECT_FALSE(m.standardBanner()->visible());
  m.showBanner();
  EXPECT_FALSE(m.standardBanner()->visible());
  // The banner stays down, yet this is not recorded as a hide asked for by the game. That
  // difference is what lets hideInterstitial() bring the banner back.
  EXPECT_FALSE(m.isDevBannerHide());
  house.hideInterstitial();
  EXPECT_TRUE(m.standardBanner()->visible());
  EXPECT_FALSE(m.isCrossPromoInterstitialEnabled());
}

TEST_F(ZKAdsManagerTest, BannerHiddenBeforeTheHouseInterstitialStaysHiddenAfterIt) {
  ZKAdsManager& m = readyManager();
  CrossPromoInterstitial& house = houseInterstitial(true);
  engine.tick();
  m.hideBanner();
  house.showInterstitial();
  house.hideInterstitial();
  EXPECT_FALSE(m.standardBanner()->visible());
  // The flag carries the game's own hide across the house interstitial, so closing that does not
  // restore the banner. An explicit showBanner() does.
  EXPECT_TRUE(m.isDevBannerHide());
  m.showBanner();
  EXPECT_TRUE(m.standardBanner()->visible());
}

TEST_F(ZKAdsManagerTest, ShowAndHideBeforeTheBannerExistsChangeNothing) {
  installSdk();
  ZKAdsManager& m = buildManager();
  engine.tick();
  // One tick in, the banner has not been created, so the hide finds no target and must not set the
  // flag either. A flag set here would describe a banner that later appears anyway.
  m.hideBanner();
  EXPECT_FALSE(m.isDevBannerHide());
  engine.runFor(0.5);
  ASSERT_NE(m.standardBanner(), nullptr);
  EXPECT_TRUE(m.standardBanner()->visible()) << "the early hide was not remembered";
}

TEST_F(ZKAdsManagerTest, AfterDestroyBannerShowAndHideDoNothing) {
  ZKAdsManager& m = readyManager();
  m.destroyBanner();
  m.hideBanner();
  EXPECT_FALSE(m.isDevBannerHide());
  m.showBanner();
  engine.runFor(0.5);
  EXPECT_EQ(m.standardBanner(), nullptr);
  EXPECT_EQ(sdk::mediation::Mediation::find(engine)->bannerCount(), 1u) << "only the rectangle is left";
  EXPECT_TRUE(adOps("banner_show").empty());
  EXPECT_FALSE(engine.findObjectByPath("MediationBanner1"));
}

TEST_F(ZKAdsManagerTest, MediumRectangleLoadsHiddenAndOnlyItsOwnCallsMoveIt) {
  ZKAdsManager& m = readyManager();
  BannerView* rect = m.mediumRectangle();
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(rect->loaded());
  EXPECT_FALSE(rect->visible());
  // Toggling the standard banner must not reveal the hidden rectangle. The hideBanner() after
  // ShowRectBanner() checks the other direction, that a visible rectangle stays up.
  m.showBanner();
  m.hideBanner();
  m.showBanner();
  EXPECT_FALSE(rect->visible());
  m.ShowRectBanner();
  EXPECT_TRUE(rect->visible());
  m.hideBanner();
  EXPECT_TRUE(rect->visible());
  m.HideRectBanner();
  EXPECT_FALSE(rect->visible());
  m.DestroyRectBanner();
  EXPECT_EQ(m.mediumRectangle(), nullptr);
  m.ShowRectBanner();  // nothing left to show
}

// ---- placement names

TEST(PlaceholderNameTest, NamesAreTheMemberNamesNeverTheNumbers) {
  // The last two rows, 22 and -2, lie just outside the named range of -1 to 21 and give empty text
  // instead of a number.
  const std::pair<PlaceholderName, const char*> cases[] = {
      {PlaceholderName::NONE, "NONE"},
      {PlaceholderName::MainMenu, "MainMenu"},
      {PlaceholderName::Level_Complete, "Level_Complete"},
      {PlaceholderName::LvlSelectionRewarded, "LvlSelectionRewarded"},
      {PlaceholderName::ZK_Banner, "ZK_Banner"},
      {PlaceholderName::Quit, "Quit"},
      {PlaceholderName(22), ""},
      {PlaceholderName(-2), ""},
  };
  for (auto& [p, name] : cases) EXPECT_EQ(placeholderNameText(p), name) << int(p);
  // Sweeps all 23 values from -1 to 21, so a member left without a name fails even if it has no
  // row above.
  for (int v = -1; v <= 21; ++v) EXPECT_FALSE(placeholderNameText(PlaceholderName(v)).empty()) << v;
}

TEST_F(ZKAdsManagerTest, TheSdkReceivesTheMemberName) {
  ZKAdsManager& m = readyManager();
  // The member used here is named for a banner. The interstitial call does not judge the placement
  // and hands its name on unchanged.
  m.ShowInterstitial(PlaceholderName::ZK_Banner);
  EXPECT_EQ(adOps("show_interstitial"), (std::vector<std::string>{"ZK_Banner"}));
}

}  // namespace
