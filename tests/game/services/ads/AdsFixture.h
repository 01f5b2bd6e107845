#pragma once
// A headless engine with the interface layer, a mediation stand-in with quick
// settings, and a reader of the trace: log lines and "ad" operations.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/UiSystem.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/crosspromo/CrossPromoInterstitial.h"
#include "sdk/mediation/Mediation.h"

namespace adstest {

inline sdk::mediation::MediationSettings quickSettings() {
  sdk::mediation::MediationSettings s;
  s.initDelaySeconds = 0.1;
  s.loadDelaySeconds = 0.1;
  s.retrySeconds = 0.5;
  s.fillRate = 1;
  s.consent = sdk::mediation::ConsentPreAnswer::Accept;
  s.interstitialCloseDelaySeconds = 0;
  // The manager is under test here: the network's own cap would hide what it asks for.
  s.interstitialPacingSeconds = 0;
  s.interstitialSessionDelaySeconds = 0;
  s.rewardedSeconds = 1;
  return s;
}

class AdsFixture : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::UiSystem& ui = engine.addSystem(std::make_unique<eng::UiSystem>(engine));
  std::vector<nlohmann::json> trace;

  AdsFixture() {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
    forgetRun();
  }

 public:
  /// Class-wide state outlives a test (and an engine); each test is a fresh run.
  static void forgetRun() {
    ZKAdsManager::_instance.reset();
    ZKAdsManager::isFromAwake = false;
    CrossPromoInterstitial::_instance.reset();
  }

  /// Adds a house interstitial with a hidden panel, as the cross-promotion client leaves it;
  /// call inside a build of `e`.
  static CrossPromoInterstitial& addHouseInterstitial(eng::Engine& e) {
    eng::Object& o = e.createObject("CrossPromoInterstitial");
    auto& c = o.addComponent<CrossPromoInterstitial>();
    eng::Object& panel = e.createObject("Panel", &o);
    panel.setActive(false);
    c._interstitialPanel = &panel;
    return c;
  }

 protected:
  sdk::mediation::Mediation& installSdk(sdk::mediation::MediationSettings s = quickSettings()) {
    return engine.addSystem(std::make_unique<sdk::mediation::Mediation>(engine, s));
  }

  ZKAdsManager& buildManager(bool smart = false) {
    ZKAdsManager* m = nullptr;
    engine.buildObjects([&](eng::Engine& e) {
      m = &e.createObject("ZKAdsManager").addComponent<ZKAdsManager>();
      m->useSmartBanner = smart;
    });
    return *m;
  }

  /// A manager whose SDK has initialised and cached a banner, an interstitial and a rewarded ad.
  ZKAdsManager& readyManager(bool smart = false) {
    installSdk();
    ZKAdsManager& m = buildManager(smart);
    engine.runFor(0.5);
    return m;
  }

  /// A loaded house interstitial with a panel, as the cross-promotion client leaves it.
  CrossPromoInterstitial& houseInterstitial(bool loaded) {
    CrossPromoInterstitial* c = nullptr;
    engine.buildObjects([&](eng::Engine& e) { c = &addHouseInterstitial(e); });
    c->_isLoaded = loaded;
    c->maxCount = 3;
    return *c;
  }

  std::vector<std::string> logs() const {
    std::vector<std::string> out;
    for (auto& j : trace)
      if (j["type"] == "log") out.push_back(j["text"]);
    return out;
  }
  size_t countLog(const std::string& text) const {
    size_t n = 0;
    for (auto& l : logs()) n += l == text;
    return n;
  }
  /// Placements of every "ad" line with this op, in order.
  std::vector<std::string> adOps(const std::string& op) const {
    std::vector<std::string> out;
    for (auto& j : trace)
      if (j["type"] == "ad" && j["op"] == op) out.push_back(j.value("placement", ""));
    return out;
  }
};

}  // namespace adstest
