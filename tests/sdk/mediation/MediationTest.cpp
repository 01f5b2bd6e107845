/*
 * Runs the mediation SDK inside an engine with its interface layer, moves time on by frames, and
 * checks what the SDK reports, draws, stores and lets through to the game. Tests of the running
 * SDK build an SdkRun, call start(), and advance the engine until the loads have answered. Results
 * are read from the SDK's queries, from callbacks added to its events, and from the "ad" lines of
 * the trace. Tests that write files work in a TempDir.
 */
#include "sdk/mediation/Mediation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

using namespace sdk::mediation;
namespace fs = std::filesystem;

namespace {

// Initialisation and a load take 0.1 s each, so runFor(0.3) after start() ends with ads cached.
// Consent is answered beforehand and both interstitial caps are zero, so a test about the dialog
// or pacing must switch it on itself.
MediationSettings quick() {
  MediationSettings s;
  s.initDelaySeconds = 0.1;
  s.loadDelaySeconds = 0.1;
  s.retrySeconds = 0.5;
  s.consent = ConsentPreAnswer::Accept;
  s.interstitialCloseDelaySeconds = 1;
  s.interstitialPacingSeconds = 0;
  s.interstitialSessionDelaySeconds = 0;
  s.rewardedSeconds = 1;
  return s;
}

// The process id and test name keep parallel runs apart, and the constructor clears anything left
// under the same name. Build one only while a test is running, since current_test_info() is null
// otherwise.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("sm-mediation-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name, const std::string& text) const {
    // The temporary stream dies at the end of this statement, which flushes and closes the file,
    // so the returned path can be read at once.
    std::ofstream(path / name) << text;
    return (path / name).string();
  }
};

// One run of the SDK: engine, interface layer, the SDK, and the trace's "ad" lines.
struct SdkRun {
  eng::Engine engine;
  eng::UiSystem& ui = engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  Mediation& sdk;
  std::vector<nlohmann::json> ads;
  // The comma operator sets the data folder before the Mediation is constructed, so the SDK never
  // sees the engine without it. The trace listener keeps `this`, so a run must stay where it was
  // built.
  explicit SdkRun(MediationSettings s = quick(), std::string dataDir = {})
      : sdk((engine.app().setDataDir(std::move(dataDir)), engine.addSystem(std::make_unique<Mediation>(engine, s)))) {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) {
      auto j = nlohmann::json::parse(line);
      if (j["type"] == "ad") ads.push_back(j);
    });
  }
  void start(bool consentDialog = true) {
    sdk.setConfiguration({consentDialog});
    sdk.initialize();
  }
  size_t count(const std::string& op) const {
    size_t n = 0;
    // Each comparison adds 0 or 1. The entries are const here, and operator[] on a const json
    // needs the key to exist, so every ad line must carry an "op".
    for (auto& a : ads) n += a["op"] == op;
    return n;
  }
};

// ---- settings

TEST(MediationSettingsTest, HeadlessLayerReplacesTopLevelKeysOnlyInHeadlessRuns) {
  TempDir dir;
  std::string path = dir.file("m.json", R"({"fillRate": 0.25, "consent": "ask", "autoCloseSeconds": 0,
      "headless": {"consent": "refuse", "autoCloseSeconds": 3}})");
  // One file is loaded as both kinds of run, so a difference can only come from the headless
  // layer: auto-close is 0 without it and 3 with it.
  MediationSettings windowed, headless;
  std::string error;
  ASSERT_TRUE(loadMediationSettings(path, false, windowed, error)) << error;
  ASSERT_TRUE(loadMediationSettings(path, true, headless, error)) << error;
  EXPECT_EQ(windowed.consent, ConsentPreAnswer::Ask);
  EXPECT_EQ(windowed.autoCloseSeconds, 0);
  EXPECT_EQ(headless.consent, ConsentPreAnswer::Refuse);
  EXPECT_EQ(headless.autoCloseSeconds, 3);
  EXPECT_EQ(headless.fillRate, 0.25) << "keys the layer does not name stay";
}

// A missing file counts as success, a broken one as an error, and both leave the defaults. A
// number out of range is no error: it is pulled to the nearest limit.
TEST(MediationSettingsTest, BadFilesGiveDefaultsAndAnErrorAndNumbersAreClamped) {
  TempDir dir;
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    bool ok;
  } cases[] = {
      {"missing file", nullptr, true},
      {"not JSON", "{fill", false},
      {"not an object", "[1, 2]", false},
      {"unknown consent answer", R"({"consent": "maybe"})", false},
      {"unknown consent in the headless layer", R"({"headless": {"consent": 1}})", false},
  };
  for (auto& c : cases) {
    std::string path = c.text ? dir.file("bad.json", c.text) : (dir.path / "none.json").string();
    MediationSettings s;
    // A value the load has to overwrite, so the check below shows that a refused file resets the
    // settings instead of leaving them as they were.
    s.fillRate = 0.5;
    std::string error;
    EXPECT_EQ(loadMediationSettings(path, true, s, error), c.ok) << c.what;
    EXPECT_EQ(s.fillRate, MediationSettings{}.fillRate) << c.what;
    EXPECT_EQ(error.empty(), c.ok) << c.what;
    fs::remove(dir.path / "bad.json");
  }
  MediationSettings s;
  std::string error;
  // The fill rate 7 comes down to 1, the retry time 0 goes up to 0.1, and the delay -1 goes up to
  // 0.
  ASSERT_TRUE(loadMediationSettings(dir.file("clamp.json", R"({"fillRate": 7, "retrySeconds": 0, "initDelaySeconds": -1})"),
                                    false, s, error));
  EXPECT_EQ(s.fillRate, 1);
  EXPECT_EQ(s.retrySeconds, 0.1);
  EXPECT_EQ(s.initDelaySeconds, 0);
}

// The environment belongs to the whole process, so the variable is unset again before the default
// is checked and other tests run.
TEST(MediationSettingsTest, EnvironmentVariableNamesTheFile) {
  ::setenv("SM_MEDIATION_SETTINGS", "/tmp/other-mediation.json", 1);
  EXPECT_EQ(defaultMediationSettingsPath(), "/tmp/other-mediation.json");
  ::unsetenv("SM_MEDIATION_SETTINGS");
  EXPECT_TRUE(defaultMediationSettingsPath().ends_with("mediation.json"));
}

// ---- initialisation and notifications

TEST(MediationTest, NotificationsArriveWhenTheNextFrameStartsNeverInsideTheCall) {
  SdkRun r;
  std::vector<std::string> seen;
  r.sdk.onSdkInitialized.add({}, [&](bool ok, const AdError& e) { seen.push_back(std::string(ok ? "ok " : "fail ") + e.text()); });
  r.sdk.onInterstitialOpened.add({}, [&] { seen.push_back("opened"); });
  r.start();
  r.engine.runFor(0.3);
  EXPECT_EQ(seen, (std::vector<std::string>{"ok No error"}));
  ASSERT_TRUE(r.sdk.isInterstitialReady());
  r.sdk.showInterstitial("Level_Start");
  EXPECT_EQ(seen.size(), 1u) << "opened must not be raised inside showInterstitial";
  r.engine.tick();
  EXPECT_EQ(seen.back(), "opened");
  r.sdk.initialize();
  EXPECT_EQ(r.count("initialize"), 1u);
}

// After a failed start a show is still answered, through the error event on the next frame. That
// list holds one entry, so no load reported an error before it.
TEST(MediationTest, NothingIsReadyBeforeInitialisationOrAfterItFails) {
  MediationSettings s = quick();
  s.failInitialization = true;
  SdkRun r(s);
  std::vector<std::string> errors;
  r.sdk.onInterstitialError.add({}, [&](const AdError& e) { errors.push_back(e.text()); });
  EXPECT_FALSE(r.sdk.isInterstitialReady());
  r.start();
  r.engine.runFor(1);
  EXPECT_EQ(r.sdk.state(), Mediation::State::Failed);
  EXPECT_FALSE(r.sdk.isInterstitialReady());
  EXPECT_FALSE(r.sdk.isRewardedReady());
  r.sdk.showInterstitial("Pause");
  r.engine.tick();
  EXPECT_EQ(errors, (std::vector<std::string>{"SDK not initialized"}));
}

// Plays the same script under a given seed and returns the load answers in order, Y for an ad and
// n for no fill. Both letters must occur, or equal strings would say nothing about the seed.
TEST(MediationTest, FillFollowsTheSeedSoTwoRunsGiveTheSameAnswers) {
  auto outcomes = [](uint32_t seed) {
    MediationSettings s = quick();
    s.fillRate = 0.5;
    s.seed = seed;
    SdkRun r(s);
    r.start(false);
    // Each close asks for the next ad, so the run sees many requests.
    for (int i = 0; i < 20; ++i) {
      // A round is long enough for the load that follows a close, but a no-fill waits 0.5 s before
      // asking again, so the string can have fewer letters than there are rounds.
      r.engine.runFor(0.3);
      if (r.sdk.isInterstitialReady()) {
        r.sdk.showInterstitial("Pause");
        r.sdk.closeFullScreenAd();
      }
    }
    std::string out;
    for (auto& a : r.ads)
      if (a["op"] == "interstitial_loaded" || a["op"] == "interstitial_no_fill") out += a["op"] == "interstitial_loaded" ? 'Y' : 'n';
    return out;
  };
  std::string a = outcomes(7), b = outcomes(7);
  EXPECT_EQ(a, b);
  EXPECT_NE(a.find('n'), std::string::npos) << a;
  EXPECT_NE(a.find('Y'), std::string::npos) << a;
  EXPECT_NE(a, outcomes(8)) << "the seed decides";
}

// In 1.5 s there is room for initialisation, a load, the 0.5 s retry wait and a second load. The
// lower bounds of 2 leave further attempts open.
TEST(MediationTest, ZeroFillReportsNoFillAndKeepsAsking) {
  MediationSettings s = quick();
  s.fillRate = 0;
  SdkRun r(s);
  int errors = 0;
  r.sdk.onInterstitialError.add({}, [&](const AdError& e) { errors += e.code == AdErrorCode::NoFill; });
  r.start(false);
  r.engine.runFor(1.5);
  EXPECT_FALSE(r.sdk.isInterstitialReady());
  EXPECT_GE(errors, 2);
  EXPECT_GE(r.count("load_interstitial"), 2u) << "asked again after the retry time";
}

// ---- consent

TEST(MediationTest, ConsentDialogAnsweredOnceIsRememberedInTheDataFolder) {
  TempDir dir;
  MediationSettings s = quick();
  s.consent = ConsentPreAnswer::Ask;
  {
    // The block ends the first run, engine included, before the second starts on the same folder,
    // so the answer can only travel through the state file.
    SdkRun r(s, dir.path.string());
    r.start();
    r.engine.runFor(1);
    EXPECT_EQ(r.sdk.state(), Mediation::State::AwaitingConsent) << "initialisation waits for the answer";
    EXPECT_EQ(r.count("consent_dialog"), 1u);
    eng::UiButton* refuse = r.ui.findButton("MediationConsentRefuse");
    ASSERT_NE(refuse, nullptr);
    EXPECT_EQ(r.ui.tap(*refuse), "");
    r.engine.runFor(0.5);
    EXPECT_EQ(r.sdk.state(), Mediation::State::Ready);
    EXPECT_FALSE(r.sdk.personalised());
    EXPECT_FALSE(r.engine.findObjectByPath("MediationConsent"));
  }
  std::ifstream in(dir.path / Mediation::kStateFileName);
  EXPECT_EQ(nlohmann::json::parse(in)["consent"], "refused");
  SdkRun again(s, dir.path.string());
  again.start();
  again.engine.runFor(0.5);
  EXPECT_EQ(again.count("consent_dialog"), 0u);
  EXPECT_EQ(again.sdk.state(), Mediation::State::Ready);
  // The creative's objects exist as soon as showInterstitial returns. Only the notification waits
  // for a frame, so the label can be looked up without a tick.
  again.sdk.showInterstitial("MainMenu");
  auto* label = again.engine.findObjectByPath("MediationInterstitial/Shade/Creative/Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getComponent<eng::UiText>()->text, "Test Ad (non-personalised)");
}

// The first run takes its answer from the settings and must leave no file. The second finds one
// that cannot be parsed, which counts as no answer, so the dialog returns and the new answer
// replaces the file.
TEST(MediationTest, PreAnswerSkipsTheDialogWithoutStoringAndADamagedStateFileAsksAgain) {
  TempDir dir;
  {
    SdkRun r(quick(), dir.path.string());
    r.start();
    r.engine.runFor(0.5);
    EXPECT_EQ(r.count("consent_dialog"), 0u);
    EXPECT_TRUE(r.sdk.personalised());
    EXPECT_FALSE(fs::exists(dir.path / Mediation::kStateFileName)) << "a setting is not a person's answer";
  }
  dir.file(Mediation::kStateFileName, "{\"cons");
  MediationSettings s = quick();
  s.consent = ConsentPreAnswer::Ask;
  SdkRun r(s, dir.path.string());
  r.start();
  r.engine.tick();
  EXPECT_EQ(r.count("consent_dialog"), 1u);
  EXPECT_TRUE(r.sdk.answerConsent(true));
  EXPECT_FALSE(r.sdk.answerConsent(false)) << "only one answer per dialog";
  // Read without another frame in between, so answerConsent must write the file before it returns,
  // and the refused second answer must not overwrite it.
  std::ifstream in(dir.path / Mediation::kStateFileName);
  EXPECT_EQ(nlohmann::json::parse(in)["consent"], "accepted");
}

// ---- full-screen creatives

TEST(MediationTest, InterstitialCoversTheGameAndOffersItsCloseAfterTheDelayEvenWithTimeStopped) {
  SdkRun r;
  int gameTaps = 0, closed = 0;
  r.engine.buildObjects([&](eng::Engine& e) {
    eng::Object& c = eng::ui::canvas(e, "Game");
    eng::ui::button(c, "GameButton", eng::ui::Layout::centered({200, 100}), eng::Color::rgb(0, 0, 0)).onClick.add({}, [&] { ++gameTaps; });
  });
  r.sdk.onInterstitialClosed.add({}, [&] { ++closed; });
  r.start();
  r.engine.runFor(0.3);
  r.engine.setTimeScale(0);  // the game pauses under its level-complete ad
  r.sdk.showInterstitial("Level_Complete");
  r.engine.tick();
  EXPECT_NE(r.ui.tap(*r.ui.findButton("GameButton")), "") << "the ad takes the taps";
  EXPECT_FALSE(r.ui.findButton("MediationInterstitialClose"));
  // Longer than the one-second close delay with the time scale still 0, so the button appears only
  // if the SDK counts unscaled time.
  r.engine.runFor(1.1);
  eng::UiButton* close = r.ui.findButton("MediationInterstitialClose");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(r.ui.tap(*close), "");
  r.engine.tick();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(r.ui.tap(*r.ui.findButton("GameButton")), "");
  EXPECT_EQ(gameTaps, 1);
  r.engine.runFor(0.3);
  EXPECT_TRUE(r.sdk.isInterstitialReady()) << "the next one is fetched after a close";
}

// Input is masked while the ad is up, not cleared: the axis reads 0 although the key was never
// released, and 1 again after the close without being set anew. Back goes to the ad instead of the
// game.
TEST(MediationTest, WhileAnAdIsUpEveryKeyIsItsAndBackLeavesItOnceItsCloseShows) {
  SdkRun r;
  r.start(false);
  r.engine.runFor(0.3);
  r.engine.input().setAxis("Vertical", eng::InputSource::Keyboard, 1);
  r.sdk.showInterstitial("Pause");
  r.engine.tick();
  ASSERT_TRUE(r.sdk.fullScreenAdShowing());
  EXPECT_TRUE(r.engine.overlayUp());
  EXPECT_EQ(r.engine.input().getAxis("Vertical"), 0) << "a held key does not walk the game behind the ad";
  r.engine.input().pressButton("Cancel");
  EXPECT_FALSE(r.engine.input().getButtonDown("Cancel")) << "the game behind never sees back";
  r.engine.tick();
  EXPECT_TRUE(r.sdk.fullScreenAdShowing()) << "back does nothing before the ad offers its close";
  r.engine.runFor(1.1);
  r.engine.input().pressButton("Cancel");
  r.engine.tick();
  EXPECT_FALSE(r.sdk.fullScreenAdShowing());
  EXPECT_FALSE(r.engine.overlayUp());
  EXPECT_EQ(r.engine.input().getAxis("Vertical"), 1) << "the key still held counts again";
}

// In seconds since start(): at 1 the ad is cached but the 30 s opening delay holds it; at 30.2 the
// show succeeds; at 36.2 it has closed itself; at 84.2 the opening is 54 s old, so 60 - 54 = 6 s
// remain; at 90.4 it is 60.2 s old and the next may show.
TEST(MediationTest, PacingAndTheSessionsOpeningDelayAnswerNotReadyWithAnAdCached) {
  MediationSettings s = quick();
  s.interstitialSessionDelaySeconds = 30;
  s.interstitialPacingSeconds = 60;
  s.autoCloseSeconds = 5;
  SdkRun r(s);
  r.start(false);
  r.engine.runFor(1);
  ASSERT_EQ(r.count("interstitial_loaded"), 1u);
  EXPECT_FALSE(r.sdk.isInterstitialReady()) << "none in the session's first 30 s";
  EXPECT_EQ(r.count("interstitial_capped"), 1u);
  r.sdk.showInterstitial("MainMenu");
  EXPECT_FALSE(r.sdk.fullScreenAdShowing()) << "a show inside the cap fails as the network refuses it";
  r.engine.runFor(29.2);
  ASSERT_TRUE(r.sdk.isInterstitialReady());
  r.sdk.showInterstitial("Level_Start");
  ASSERT_TRUE(r.sdk.fullScreenAdShowing());
  r.engine.runFor(6);  // closed by itself after 5 s, and the next one cached
  ASSERT_FALSE(r.sdk.fullScreenAdShowing());
  // Paced from the last opening: 60 s after it, not after its close.
  r.engine.runFor(48);
  EXPECT_FALSE(r.sdk.isInterstitialReady());
  EXPECT_NEAR(r.sdk.interstitialCappedFor(), 6, 0.2);
  r.engine.runFor(6.2);
  EXPECT_TRUE(r.sdk.isInterstitialReady());
  EXPECT_EQ(r.count("show_interstitial_failed"), 1u);
}

TEST(MediationTest, RewardComesOnlyAtTheEndAndAutoCloseEndsAnUnattendedAd) {
  MediationSettings s = quick();
  s.autoCloseSeconds = 2;
  SdkRun r(s);
  std::vector<std::string> seen;
  r.sdk.onRewardedReceivedReward.add({}, [&] { seen.push_back("reward"); });
  r.sdk.onRewardedClosed.add({}, [&] { seen.push_back("closed"); });
  r.sdk.onInterstitialClosed.add({}, [&] { seen.push_back("interstitial closed"); });
  r.start();
  r.engine.runFor(0.3);
  r.sdk.showRewarded("MainMenuRewarded");
  r.engine.runFor(0.9);
  EXPECT_TRUE(seen.empty());
  r.engine.runFor(0.2);
  EXPECT_EQ(seen, (std::vector<std::string>{"reward"}));
  r.engine.runFor(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_FALSE(r.sdk.fullScreenAdShowing());
  r.engine.runFor(0.3);
  r.sdk.showInterstitial("Pause");
  r.engine.runFor(2.1);
  EXPECT_EQ(seen.back(), "interstitial closed");
}

// ---- banners

TEST(MediationTest, BannerShowsOnLoadUnlessHiddenFirst) {
  SdkRun r;
  r.start(false);
  r.engine.runFor(0.3);
  eng::Ref<BannerView> a = r.sdk.createBanner(BannerSize::Standard, kBannerTop | kBannerHorizontalCenter);
  eng::Ref<BannerView> b = r.sdk.createBanner(BannerSize::IabMediumRectangle, kBannerLeft);
  a->load();
  b->load();
  // Hidden while its load is under way: the load must still finish, but its arrival must not undo
  // the hide.
  b->hide();
  EXPECT_FALSE(a->visible());
  r.engine.runFor(0.3);
  EXPECT_TRUE(a->visible());
  EXPECT_FALSE(b->visible());
  EXPECT_TRUE(b->loaded());
  eng::Object* strip = r.engine.findObjectByPath("MediationBanner" + std::to_string(a->id()));
  ASSERT_NE(strip, nullptr);
  eng::ScreenRect rect = strip->getComponent<eng::RectTransform>()->screenRect(1280, 720);
  EXPECT_NEAR(rect.x, (1280 - 320) / 2, 0.5);
  EXPECT_NEAR(rect.y, 0, 0.5) << "top edge";
  EXPECT_FALSE(r.engine.findObjectByPath("MediationBanner" + std::to_string(b->id())));
}

// The callback destroys the view while that view's own event is being raised, so the SDK must not
// use it afterwards and must drop the closed notification. The Ref turns false once its target is
// gone, which is why it can still be tested.
TEST(MediationTest, AViewDestroyedInsideItsOwnNotificationIsGoneForGood) {
  SdkRun r;
  r.start(false);
  r.engine.runFor(0.3);
  eng::Ref<BannerView> v = r.sdk.createBanner(BannerSize::Smart, kBannerBottom);
  int closedCalls = 0;
  v->onOpened.add({}, [&](BannerView& view) { view.destroy(); });
  v->onClosed.add({}, [&](BannerView&) { ++closedCalls; });
  v->load();
  r.engine.runFor(0.3);
  ASSERT_TRUE(v->visible());
  eng::UiButton* strip = r.ui.findButton("MediationBanner" + std::to_string(v->id()));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(r.ui.tap(*strip), "");
  r.engine.runFor(0.1);
  EXPECT_FALSE(v);
  EXPECT_EQ(closedCalls, 0) << "no notification reaches a destroyed view";
  EXPECT_EQ(r.sdk.bannerCount(), 0u);
}

}  // namespace
