// The house interstitial (three showings per game, its events for the ads manager, the
// install tap) and the rotating house banner.
#include <gtest/gtest.h>

#include "tests/game/services/crosspromo/DisplayFixture.h"

using namespace cptest;

namespace {

/// Records the interstitial's three event lists as "loaded:Interstitial", "opening:video", ...
struct InterstitialEvents {
  // The three lists share this one vector, so it also records the order in which events of
  // different kinds arrive. Tests clear it between phases to check only what the next step raises.
  std::vector<std::string> seen;
  // The handlers capture `this`, and the event lists are static, so they outlive a test. The
  // destructor has to remove all three, or a later raise would write into a destroyed recorder.
  InterstitialEvents() {
    CrossPromoInterstitial::_onAdLoaded.add(key(), [this](std::string a) { seen.push_back("loaded:" + a); });
    CrossPromoInterstitial::_onAdOpening.add(key(), [this](std::string a) { seen.push_back("opening:" + a); });
    CrossPromoInterstitial::_onAdClosed.add(key(), [this](std::string a) { seen.push_back("closed:" + a); });
  }
  ~InterstitialEvents() {
    CrossPromoInterstitial::_onAdLoaded.remove(key());
    CrossPromoInterstitial::_onAdOpening.remove(key());
    CrossPromoInterstitial::_onAdClosed.remove(key());
  }
  // A copy would have its own address, and so another key, while the registered handlers still
  // wrote to the original.
  InterstitialEvents(const InterstitialEvents&) = delete;
  InterstitialEvents& operator=(const InterstitialEvents&) = delete;
  eng::HandlerKey key() const { return eng::HandlerKey{this, {}}; }
};

class HouseAdsTest : public DisplayFixture {
 public:
  CrossPromoInterstitial& inter() { return *CrossPromoInterstitial::Instance(); }
  bool interstitialUp() { return object("CrossPromoInterstitialPanel").activeInHierarchy(); }
};

// With no list raised yet, showing must be a quiet no-op: no panel, no event to the listeners and
// no impression reported.
TEST_F(HouseAdsTest, BeforeAnyListShowingDoesNothing) {
  InterstitialEvents events;
  inter().showInterstitial();
  EXPECT_FALSE(inter()._isLoaded);
  EXPECT_FALSE(interstitialUp());
  EXPECT_TRUE(events.seen.empty());
  EXPECT_TRUE(reported().empty());
}

TEST_F(HouseAdsTest, EachGameShowsThreeTimesInListOrderThenAFurtherListGivesOneMoreEach) {
  InterstitialEvents events;
  CrossPromotionServerController::_onInterstitialLoaded.raise(games(2));
  EXPECT_TRUE(inter()._isLoaded);
  // Two games at three showings each: 2 * 3 = 6.
  EXPECT_EQ(inter().maxCount, 6);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded:Interstitial"}));
  events.seen.clear();

  // The picture's width tells which game is shown: 1 for game1, 2 for game2. The widths can thus
  // be compared with the packages in the reports below.
  std::vector<int> pictures;
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(inter()._isLoaded) << "showing " << i + 1;
    inter().showInterstitial();
    ASSERT_TRUE(interstitialUp());
    pictures.push_back(shownWidth("CrossPromoInterstitialImage"));
    // An empty string from `tap` means the press went through. Each showing has to be closed
    // before the loop checks `_isLoaded` for the next one.
    ASSERT_EQ(tap("CrossPromoInterstitialClose"), "");
    EXPECT_FALSE(interstitialUp());
  }
  EXPECT_EQ(pictures, (std::vector<int>{1, 2, 1, 2, 1, 2}));
  EXPECT_EQ(reported(), (std::vector<std::string>{"cp_inter_Impr_com.zk.game1", "cp_inter_Impr_com.zk.game2",
                                                  "cp_inter_Impr_com.zk.game1", "cp_inter_Impr_com.zk.game2",
                                                  "cp_inter_Impr_com.zk.game1", "cp_inter_Impr_com.zk.game2"}));
  // Six showings with one opening and one closing each give 12. The list was cleared after
  // loading, so a repeated "loaded" event would break this count.
  EXPECT_EQ(events.seen.size(), 12u);
  EXPECT_EQ(events.seen[0], "opening:video");
  EXPECT_EQ(events.seen[1], "closed:video");

  // Used up: nothing shows, nothing is raised.
  EXPECT_FALSE(inter()._isLoaded);
  events.seen.clear();
  inter().showInterstitial();
  EXPECT_FALSE(interstitialUp());
  EXPECT_TRUE(events.seen.empty());

  // The count carries over: the same two games again give exactly one more showing between them.
  CrossPromotionServerController::_onInterstitialLoaded.raise(games(2));
  ASSERT_TRUE(inter()._isLoaded);
  inter().showInterstitial();
  EXPECT_EQ(inter().currentPackage, "com.zk.game1");
  inter().hideInterstitial();
  EXPECT_FALSE(inter()._isLoaded);
}

// What the screen behind sees of back: it updates after the interstitial in each frame.
struct BackWatcher : eng::Component {
  // Adds 1 for each frame in which back reads as pressed here, so 0 means the press never got
  // through.
  int seen = 0;
  void update() override { seen += engine().input().getButtonDown("Cancel"); }
};

TEST_F(HouseAdsTest, WhileUpItTakesEveryKeyAndBackClosesIt) {
  BackWatcher* behind = nullptr;
  engine->buildObjects([&](eng::Engine& e) { behind = &e.createObject("Screen").addComponent<BackWatcher>(); });
  CrossPromotionServerController::_onInterstitialLoaded.raise(games(2));
  inter().showInterstitial();
  ASSERT_TRUE(interstitialUp());
  EXPECT_TRUE(engine->overlayUp());
  engine->input().pressButton("Cancel");
  // Read before the tick, while the interstitial is still up: the press is pending, yet an
  // ordinary query already gets false. The tick then lets the interstitial handle it.
  EXPECT_FALSE(engine->input().getButtonDown("Cancel")) << "the screen behind never sees back";
  engine->tick();
  EXPECT_FALSE(interstitialUp());
  EXPECT_FALSE(engine->overlayUp());
  EXPECT_EQ(inter().imprCount, 1) << "closed as its close control closes it";
  EXPECT_EQ(behind->seen, 0) << "the press that closed it does not go on to the screen behind";
}

TEST_F(HouseAdsTest, InstallTapReportsOpensTheStoreClosesAndPreparesTheNext) {
  InterstitialEvents events;
  CrossPromotionServerController::_onInterstitialLoaded.raise(games(2));
  inter().showInterstitial();
  // Drops "loaded" and "opening", leaving only what the install tap itself raises.
  events.seen.clear();
  ASSERT_EQ(tap("CrossPromoInstall"), "");
  EXPECT_EQ(opened, (std::vector<std::string>{storePage("com.zk.game1")}));
  EXPECT_EQ(reported(), (std::vector<std::string>{"cp_inter_Impr_com.zk.game1", "cp_inter_clk_com.zk.game1"}));
  EXPECT_EQ(events.seen, (std::vector<std::string>{"closed:video"}));
  EXPECT_FALSE(interstitialUp());
  // The tap also moves on to the next game: package, store link and picture are already game2's
  // while the panel is down, and no second impression has been reported.
  EXPECT_EQ(inter().currentPackage, "com.zk.game2");
  EXPECT_EQ(inter().currentURL, storePage("com.zk.game2"));
  EXPECT_EQ(shownWidth("CrossPromoInterstitialImage"), 2);
}

TEST_F(HouseAdsTest, BannerRotatesInRealTimeAndATapOpensTheGameShown) {
  CrossPromoBanner* banner = CrossPromoBanner::Instance();
  ASSERT_NE(banner, nullptr);
  banner->ShowCrossPromoBanner();
  EXPECT_EQ(rectOf("CrossPromoBannerPanel").scale, (eng::Vec2{1, 1}));
  EXPECT_FALSE(object("CrossPromoBannerPanel").activeSelf());  // scaled up, still nothing to show

  // With game time frozen, the banner can only rotate if it counts real time.
  engine->setTimeScale(0);
  CrossPromotionServerController::_onCrossPromoBannerLoaded.raise(games(3));
  EXPECT_TRUE(visible("CrossPromoBanner"));
  std::vector<int> shown;
  // Starts the samples off the 5 second steps. They fall at 2.5, 7.5, 12.5 and 17.5 seconds, away
  // from the moments of change, and the fourth shows the list wrapping round to game 1.
  engine->runFor(2.5);
  for (int i = 0; i < 4; ++i) {
    shown.push_back(shownWidth("CrossPromoBanner"));
    // The third sample shows game 3, so the tap must open that game's page and not the first
    // one's. The rotation carries on afterwards.
    if (i == 2) {
      EXPECT_EQ(tap("CrossPromoBanner"), "");
    }
    engine->runFor(5);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(opened, (std::vector<std::string>{storePage("com.zk.game3")}));
  // The click is the sole report: unlike the interstitial, the banner's showings add no impression
  // events.
  EXPECT_EQ(reported(), (std::vector<std::string>{"cp_banner_clk_com.zk.game3"}));

  banner->HideCrossPromoBanner();
  EXPECT_EQ(rectOf("CrossPromoBannerPanel").scale, (eng::Vec2{0, 0}));
}

}  // namespace
