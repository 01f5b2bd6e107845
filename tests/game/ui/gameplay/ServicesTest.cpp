// The screens' calls into the service layer, with the services present: what is
// reported, which presses request an interstitial, and where the icons end up.
// The services are added disabled, so they register as the run's instances
// without starting their SDKs or downloads.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilder.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "tests/game/ui/gameplay/GameplayUiFixture.h"
#include "tests/support/ServiceLayerReset.h"

namespace gameplaytest {
namespace {

void resetServices() {
  servicetest::resetServiceManagers();
  CrossPromoClientController::_Instance.reset();
}

class ServicesTest : public GameplayUiFixture {
 protected:
  eng::RectTransform* iconPanel = nullptr;

  void SetUp() override {
    resetServices();
    GameplayUiFixture::SetUp();
  }
  void TearDown() override { resetServices(); }

  void addServices(eng::Engine& e) override {
    if (ZKAnalyticsManager::_instance) return;  // they persist: built with the first gameplay scene only
    eng::Object& services = e.createObject("Services");
    // Debug mode writes every event to the log, which is where this test reads them.
    auto& analytics = services.addComponent<ZKAnalyticsManager>();
    analytics._AnalyticsEnabled = true;
    analytics._DebugMode = true;
    analytics.setEnabled(false);
    services.addComponent<ZKAdsManager>().setEnabled(false);  // every request is logged, none is filled

    eng::Object& canvas = eng::ui::canvas(e, "CrossPromoCanvas", 20);
    canvas.markPersistent();  // the promotion's panel lives as long as its controller
    auto& icons = e.createObject("CrossPromo").addComponent<CrossPromoClientController>();
    icons._CrossPromoPannel = &eng::ui::rect(canvas, "CrossPromoPanel", eng::ui::Layout::centered({100, 100}));
    icons.setEnabled(false);
    iconPanel = icons._CrossPromoPannel->getComponent<eng::RectTransform>();
  }
  static std::string event(const std::string& name) { return "ZKAnalytics EVENT: " + name + "\""; }
  bool iconsShown() const { return iconPanel->scale.x > 0; }
};

TEST_F(ServicesTest, ObjectiveOkIsReportedBeforeTheLevelStarts) {
  GTGamePlayUIManager::OnStartGame.add({this, {}}, [this] { engine.trace().emit("test", {{"mark", "level start"}}); });
  startPlaying();
  GTGamePlayUIManager::OnStartGame.remove({this, {}});
  const long reported = firstTraced(event("Objective_Ok_Btn_Clicked"));
  const long started = firstTraced(R"("mark":"level start")");
  ASSERT_GE(reported, 0);
  ASSERT_GE(started, 0);
  EXPECT_LT(reported, started);
}

TEST_F(ServicesTest, EachButtonReportsItsOwnEventAndOnlyItsInterstitial) {
  struct Case {
    const char* dialog;  // screen the button is on ("" for the in-play display)
    const char* button;
    std::string reported;
    const char* placement;  // the interstitial it asks for, "" for none
    bool showsBanner = false;
  };
  const Case cases[] = {
      {"", "PauseBtn", "Pause_Btn_Clicked", "Pause", true},  // the pause screen carries the banner
      {"", "InfoBtn", "Info_Btn_Clicked", ""},
      {"PauseScreen", "ResumeBtn", "Resume_Btn_Clicked", "", true},
      {"PauseScreen", "PauseRetryBtn", "Retry_Btn_clicked", "RetryBtn"},
      {"PauseScreen", "PauseHomeBtn", "Home_Btn_clicked", "HomeBtn"},
      {"LevelCompleteScreen", "ReplayBtn", "Retry_Btn_clicked", "RetryBtn"},
      {"LevelCompleteScreen", "CompleteHomeBtn", "Home_Btn_clicked", "HomeBtn"},
      {"LevelCompleteScreen", "NextBtn", "Level_Complete_Next_Btn_Clicked", "Level_Complete"},
      {"LevelFailScreen", "FailRetryBtn", "Retry_Btn_clicked", "RetryBtn"},
      {"LevelFailScreen", "FailHomeBtn", "Home_Btn_Clicked", ""},  // capital C, and no interstitial, here only
      {"RateUsScreen", "RateNowBtn", ZKAnalyticsManager::getStringFromEventType(ZKAnalyticsEvent::RateUsYes, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    startPlaying(4);
    if (*c.dialog) find(c.dialog)->setActive(true);
    trace.clear();
    tap(c.button);
    EXPECT_EQ(traced(event(c.reported)), 1u);
    EXPECT_EQ(traced("ZKAnalytics EVENT: "), 1u) << "one report per press";
    EXPECT_EQ(traced("\"request_interstitial\""), *c.placement ? 1u : 0u);
    if (*c.placement)
      EXPECT_EQ(traced(std::string("\"request_interstitial\",\"placement\":\"") + c.placement + "\""), 1u);
    EXPECT_EQ(traced("\"request_banner_show\""), c.showsBanner ? 1u : 0u);
    EXPECT_EQ(traced("\"request_banner_hide\""), 0u);
  }
}

TEST_F(ServicesTest, IconsShowWhilePausedAndAreHiddenInPlayAndWhileLoading) {
  startPlaying();
  tap("PauseBtn");
  EXPECT_TRUE(iconsShown());
  tap("ResumeBtn");
  EXPECT_FALSE(iconsShown());
  tap("PauseBtn");
  tap("PauseRetryBtn");
  EXPECT_FALSE(iconsShown());
  engine.tick();
  startPlaying();
  find("LevelFailScreen")->setActive(true);
  tap("FailHomeBtn");
  EXPECT_FALSE(iconsShown());
}

}  // namespace
}  // namespace gameplaytest
