#pragma once
// A small menus scene for the tests: the controller with a main menu, its
// panels, a 20-level carousel, the settings panel and the loading cover, built
// as the menus scene (build index 1) between a bare splash and a bare gameplay
// scene. The trace is kept so tests can check what happened and in which order.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GTSoundManager.h"
#include "game/core/GameSounds.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/ui/menus/GTLevelSelection.h"
#include "game/ui/menus/GTMenusManager.h"
#include "game/ui/menus/GTSettings.h"
#include "sdk/analytics/Agent.h"
#include "tests/engine/net/TestServer.h"

namespace menustest {

inline constexpr int kLevels = 20;

class MenusFixture : public ::testing::Test {
 protected:
  // The connection watch probes this loopback server; declared first so it outlives the engine.
  nettest::TestServer probeServer;
  // Before the engine: its destructor still traces (requests cancelled on the way out).
  std::vector<nlohmann::json> trace;
  std::vector<std::string> openedUrls;
  eng::Engine engine;
  eng::NetSystem* net = &engine.addSystem(std::make_unique<eng::NetSystem>(engine));
  eng::AudioSystem* audio = &engine.addSystem(std::make_unique<eng::AudioSystem>(engine, /*headless=*/true));
  eng::UiSystem* ui = &engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  /// Runs inside the menus scene's build, before the fixture's own objects (services, sound).
  std::function<void(eng::Engine&)> beforeMenus;

  GTMenusManager* manager = nullptr;
  GTLevelSelection* selection = nullptr;
  GTSettings* settings = nullptr;
  eng::Object *mainMenu = nullptr, *settingsScreen = nullptr, *exitScreen = nullptr, *levelScreen = nullptr,
              *moreGamesScreen = nullptr, *cover = nullptr, *coverIcon = nullptr, *leftArrow = nullptr,
              *rightArrow = nullptr;
  std::vector<eng::UiButton*> levelButtons;
  eng::TexturePtr onLook = eng::makeSolidTexture(1, 1, 0, 255, 0), offLook = eng::makeSolidTexture(1, 1, 90, 90, 90);

  void SetUp() override {
    probeServer.http().Get("/probe", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    probeServer.start();
    engine.app().info().probeUrl = probeServer.url("/probe");
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
    engine.app().setUrlOpener([this](const std::string& url) { openedUrls.push_back(url); });
    engine.registerScene("Splash", [](eng::Engine& e) { e.createObject("SplashRoot"); });
    engine.registerScene("Menus", [this](eng::Engine& e) { buildMenus(e); });
    engine.registerScene("Gameplay", [](eng::Engine& e) { e.createObject("GameplayRoot"); });
  }

  /// Puts an analytics manager in the menus scene, configured to report (as an allowing
  /// configuration leaves it) but kept from its own start-up download.
  void withAnalytics() {
    ZKAnalyticsManager::isFromAwake = false;
    ZKAnalyticsManager::_instance.reset();
    analyticsWanted_ = true;
  }
  /// Puts an ads manager in the menus scene without starting its mediation SDK: each
  /// interstitial request then shows in the log only, which is enough to see the order.
  void withAds() {
    ZKAdsManager::isFromAwake = false;
    ZKAdsManager::_instance.reset();
    adsWanted_ = true;
  }
  static bool isInterstitialRequest(const nlohmann::json& j) {
    return j.value("type", "") == "log" && j.value("text", "") == "[Mediation] Interstitial ad requested";
  }
  static bool isEvent(const nlohmann::json& j, const std::string& name) {
    return j.value("type", "") == "analytics" && j.value("event", "") == name;
  }

  /// Names of the events that reached the analytics SDK, in order.
  std::vector<std::string> analyticsEvents() const {
    std::vector<std::string> out;
    for (const auto& j : traced("analytics")) out.push_back(j.value("event", ""));
    return out;
  }
  /// Puts the game's sound manager in the menus scene (the first scene holding one keeps it).
  void withSound() { soundWanted_ = true; }
  /// How many times `clip` was started so far.
  size_t timesPlayed(const std::string& clip) const {
    size_t n = 0;
    for (const auto& j : traced("sound")) n += j.value("clip", "") == clip;
    return n;
  }
  static bool musicPlaying() {
    GTSoundManager* s = GTSoundManager::instance_.get();
    return s && s->_audioSource && s->_audioSource->isPlaying();
  }
  static std::string eventText(ZKAnalyticsEvent e) { return ZKAnalyticsManager::getStringFromEventType(e, 0); }

  void TearDown() override {
    engine.trace().setListener(nullptr);
    ZKAdsManager::isFromAwake = false;
    ZKAnalyticsManager::isFromAwake = false;
    // Class-wide state outlives the engine; leave it as a fresh run has it.
    GTLevelSelection::OnLvlClicked.clear();
  }

  /// Loads the menus scene and runs its first frame.
  void openMenus() {
    engine.loadSceneByName("Menus");
    engine.tick();
  }

  /// A button under the main menu carrying `tag`, bound to menusButtonClick.
  eng::UiButton& mainMenuButton(const std::string& tag) {
    eng::UiButton& b = eng::ui::button(*mainMenu, "Btn" + tag, eng::ui::Layout::centered({10, 10}), eng::Color{});
    b.object().setTag(tag);
    return b;
  }

  /// The fields of every trace line of `type`, in order.
  std::vector<nlohmann::json> traced(const std::string& type) const {
    std::vector<nlohmann::json> out;
    for (const auto& j : trace)
      if (j.value("type", "") == type) out.push_back(j);
    return out;
  }
  /// Index of the first trace line at or after `from` for which `match` holds, or -1.
  int traceIndex(const std::function<bool(const nlohmann::json&)>& match, size_t from = 0) const {
    for (size_t i = from; i < trace.size(); ++i)
      if (match(trace[i])) return int(i);
    return -1;
  }
  /// The visible level buttons (page indices).
  std::vector<int> shownPages() const {
    std::vector<int> out;
    for (int i = 0; i < kLevels; ++i)
      if (levelButtons[size_t(i)]->object().activeSelf()) out.push_back(i);
    return out;
  }

 private:
  bool analyticsWanted_ = false;
  bool soundWanted_ = false;
  bool adsWanted_ = false;

  void buildMenus(eng::Engine& e) {
    using eng::ui::Layout;
    levelButtons.clear();
    if (analyticsWanted_ && !ZKAnalyticsManager::_instance) {
      auto& analytics = e.createObject("Analytics").addComponent<ZKAnalyticsManager>();
      analytics.setEnabled(false);
      analytics._AnalyticsEnabled = true;
      analytics._adAnalyticsIDS._FlurryID = "test-key";
      sdk::analytics::Builder().withSettings({}).build(e, "test-key");
    }
    if (adsWanted_ && !ZKAdsManager::_instance)
      e.createObject("Ads").addComponent<ZKAdsManager>().setEnabled(false);
    if (soundWanted_) buildSoundManager(e);
    if (beforeMenus) beforeMenus(e);
    manager = &e.createObject("MenusManager").addComponent<GTMenusManager>();
    eng::Object& canvas = eng::ui::canvas(e, "Canvas");
    mainMenu = &eng::ui::rect(canvas, "MainMenu", Layout::fill());

    settingsScreen = &eng::ui::rect(canvas, "Settings", Layout::fill());
    settings = &settingsScreen->addComponent<GTSettings>();
    settings->btnImgList = {onLook, offLook};
    for (auto* slot : {&settings->soundImg, &settings->musicImg, &settings->lowQuality, &settings->highQuality})
      *slot = &eng::ui::image(*settingsScreen, "Img", Layout::centered({10, 10}), eng::Color{});
    settingsScreen->setActive(false);

    exitScreen = &eng::ui::rect(canvas, "Exit", Layout::fill());
    exitScreen->setActive(false);
    moreGamesScreen = &eng::ui::rect(canvas, "MoreGames", Layout::fill());
    moreGamesScreen->setActive(false);

    levelScreen = &eng::ui::rect(canvas, "LevelSelection", Layout::fill());
    selection = &levelScreen->addComponent<GTLevelSelection>();
    eng::Object& parent = eng::ui::rect(*levelScreen, "Levels", Layout::centered({300, 300}));
    selection->_lvlsBtnsParent = &parent;
    for (int i = 0; i < kLevels; ++i) {
      eng::UiButton& b = eng::ui::button(parent, "Level" + std::to_string(i + 1), Layout::fill(), eng::Color{});
      b.object().setTag(std::to_string(i));
      b.interactable = false;
      eng::ui::image(b.object(), "Lock", Layout::fill(), eng::Color{});
      b.object().setActive(false);
      b.onClick.add({&b, {}}, [this, &b] { selection->LvlButtonClick(b); });
      levelButtons.push_back(&b);
      selection->selectedGlowLevel.push_back(&b.object());
    }
    leftArrow = &eng::ui::rect(*levelScreen, "Left", Layout::at({0, 0.5f}, {50, 50}));
    rightArrow = &eng::ui::rect(*levelScreen, "Right", Layout::at({1, 0.5f}, {50, 50}));
    selection->leftClick = leftArrow;
    selection->rightClick = rightArrow;
    levelScreen->setActive(false);

    cover = &eng::ui::rect(canvas, "Cover", Layout::fill());
    coverIcon = &eng::ui::rect(*cover, "Icon", Layout::centered({50, 50}));
    coverIcon->setActive(false);
    cover->setActive(false);

    manager->_mainmenuScreen = mainMenu;
    manager->_settingsScreen = settingsScreen;
    manager->_exitScreen = exitScreen;
    manager->_levelSelection = levelScreen;
    manager->_moreGamesPopupScreen = moreGamesScreen;
    manager->_LoadingImage = cover;
    manager->loadingIcon = coverIcon;
  }
};

}  // namespace menustest
