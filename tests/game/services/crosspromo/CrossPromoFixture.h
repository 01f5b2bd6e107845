#pragma once
// A run of the cross-promotion objects: a publisher server on 127.0.0.1 whose answers a
// test sets, an engine with the network and interface systems, the trace read back as the
// service layer's tagged lines, and the addresses the game opened.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/services/config/DomainName.h"
#include "game/services/config/ZKAllPluginsDonotDestroy.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/crosspromo/CrossPromoBanner.h"
#include "game/services/crosspromo/CrossPromoClientController.h"
#include "game/services/crosspromo/CrossPromoInterstitial.h"
#include "game/services/crosspromo/CrossPromotionServerController.h"
#include "tests/engine/net/TestServer.h"
#include "tests/game/services/config/ConfigFixture.h"

namespace cptest {

inline constexpr const char* kOwnPackage = "com.zk.schoolmissions";
inline constexpr const char* kStoreHost = "https://store.example";

/// Store page of `package` as the game opens it.
inline std::string storePage(const std::string& package) {
  return std::string(kStoreHost) + "/store/apps/details?id=" + package;
}

/// A PNG of `width` x 2 pixels: tests tell the games' pictures apart by their width.
std::string pngOfWidth(int width);

/// The class-wide state the cross-promotion objects keep for a whole run.
inline void resetCrossPromo() {
  configtest::resetServiceLayer();
  CrossPromoClientController::_Instance.reset();
  CrossPromoInterstitial::_instance.reset();
  CrossPromoBanner::_instance.reset();
  CrossPromotionServerController::_instance.reset();
  CrossPromotionServerController::_onCrossPromoIconLoaded.clear();
  CrossPromotionServerController::_onInterstitialLoaded.clear();
  CrossPromotionServerController::_onCrossPromoBannerLoaded.clear();
  CrossPromoInterstitial::_onAdLoaded.clear();
  CrossPromoInterstitial::_onAdOpening.clear();
  CrossPromoInterstitial::_onAdClosed.clear();
}

struct ReceivedRequest {
  std::string path;
  /// The "random" query value, "(none)" when absent.
  std::string random;
  std::string uniqueIdentifier;
};

class CrossPromoFixture : public ::testing::Test {
 public:
  // Declared before the engine so it outlives the engine's pooled connections.
  nettest::TestServer server;
  std::unique_ptr<eng::Engine> engine;
  std::vector<nlohmann::json> trace;
  std::vector<std::string> opened;

  // What the publisher answers; read on the server's thread.
  std::mutex serverMutex;
  std::string groupBody = "Group3";
  int groupStatus = 200;
  std::string switchBody = "1";
  int switchStatus = 200;
  std::string catalogue = R"({"Group1": ["com.zk.other"], "Group3": []})";
  int catalogueStatus = 200;
  /// Files below "CrossPromotion/" ("Icons/com.a.b.png"); anything else answers 404.
  std::map<std::string, std::string> files;
  std::vector<ReceivedRequest> requests;

  void SetUp() override {
    resetCrossPromo();
    server.http().Get("/CrossPromotion/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(serverMutex);
      requests.push_back({req.path, req.has_param("random") ? req.get_param_value("random") : "(none)",
                          req.get_param_value("unique_identifier")});
      const std::string rel = req.matches[1];
      auto answer = [&](int status, const std::string& body) {
        res.status = status;
        res.set_content(body, "text/plain");
      };
      if (rel == "GroupsController.php") return answer(groupStatus, groupBody);
      if (rel == "EnableController.php") return answer(switchStatus, switchBody);
      if (rel == "MoreApps.json") return answer(catalogueStatus, catalogue);
      auto f = files.find(rel);
      if (f == files.end()) return answer(404, "Not Found");
      answer(200, f->second);
    });
    server.start();
    engine = std::make_unique<eng::Engine>();
    engine->log().setEcho(false);
    engine->addSystem(std::make_unique<eng::NetSystem>(*engine));
    engine->addSystem(std::make_unique<eng::UiSystem>(*engine));
    auto& info = engine->app().info();
    info.identifier = kOwnPackage;
    info.storeHost = kStoreHost;
    info.publisherBase = server.url("/");
    engine->app().setUrlOpener([this](const std::string& url) { opened.push_back(url); });
    engine->trace().setListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
  }

  void TearDown() override {
    engine.reset();
    resetCrossPromo();
  }

  /// Serves an icon, an interstitial and a banner picture for `package`, each `width` pixels wide.
  void publish(const std::string& package, int width) {
    std::lock_guard lock(serverMutex);
    files["Icons/" + package + ".png"] = pngOfWidth(width);
    files["Interstitials/" + package + ".jpg"] = pngOfWidth(width);
    files["Banner/" + package + ".jpg"] = pngOfWidth(width);
  }

  /// The build's domain holder, the diagnostic log and the catalogue client, whose fetch
  /// starts when the objects are enabled. `domain` nullopt leaves the holder out.
  void launchClient(std::optional<DomainName> domain = DomainName::ZEKORA_DOT_COM) {
    engine->buildObjects([&](eng::Engine& e) {
      if (domain) e.createObject("ZKAllPluginsDonotDestroy").addComponent<ZKAllPluginsDonotDestroy>()._domianNameURL = *domain;
      e.createObject("ZKLogsManager").addComponent<ZKLogsManager>();
      e.createObject("CrossPromotionServerController").addComponent<CrossPromotionServerController>();
    });
  }

  /// Ticks until `done` holds, at most `wallSeconds` of wall-clock time (frames are free on the
  /// virtual clock, the loopback server is not).
  bool runUntil(const std::function<bool()>& done, double wallSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->tick();
    }
    return true;
  }
  /// Runs until every timed sequence has ended: with only the client built, its fetch is over.
  void runUntilFetchEnds() {
    ASSERT_TRUE(runUntil([&] { return engine->runningSequenceCount() == 0; })) << "the fetch did not end";
  }

  /// The service layer's lines in order, as "I text" / "E text" without the "ZKLogsManager: " prefix.
  std::vector<std::string> zkLines() const { return configtest::zkLines(trace); }
  /// The engine's own lines (without the service layer's tag), as "I text" / "E text".
  std::vector<std::string> plainLines() const {
    std::vector<std::string> out;
    for (const auto& t : trace) {
      if (t["type"] != "log") continue;
      std::string text = t["text"];
      if (text.rfind(ZKLogsManager::kPrefix, 0) == 0) continue;
      out.push_back((t["level"] == "error" ? "E " : "I ") + text);
    }
    return out;
  }
  std::vector<ReceivedRequest> received() {
    std::lock_guard lock(serverMutex);
    return requests;
  }
  std::vector<std::string> receivedPaths() {
    std::vector<std::string> out;
    for (auto& r : received()) out.push_back(r.path);
    return out;
  }
};

/// Package names and picture widths of a received list, for comparing in one line.
inline std::vector<std::pair<std::string, int>> summary(const std::vector<AppDetails>& list) {
  std::vector<std::pair<std::string, int>> out;
  for (const auto& a : list) out.emplace_back(a.packageName, a.icon ? a.icon->width : -1);
  return out;
}

/// Catches the three lists of a fetch.
struct ListRecorder {
  std::vector<std::vector<AppDetails>> icons, interstitials, banners;
  ListRecorder() {
    CrossPromotionServerController::_onCrossPromoIconLoaded.add(eng::HandlerKey{&icons, {}},
                                                                [this](std::vector<AppDetails> l) { icons.push_back(l); });
    CrossPromotionServerController::_onInterstitialLoaded.add(
        eng::HandlerKey{&interstitials, {}}, [this](std::vector<AppDetails> l) { interstitials.push_back(l); });
    CrossPromotionServerController::_onCrossPromoBannerLoaded.add(
        eng::HandlerKey{&banners, {}}, [this](std::vector<AppDetails> l) { banners.push_back(l); });
  }
  ~ListRecorder() {
    CrossPromotionServerController::_onCrossPromoIconLoaded.remove(eng::HandlerKey{&icons, {}});
    CrossPromotionServerController::_onInterstitialLoaded.remove(eng::HandlerKey{&interstitials, {}});
    CrossPromotionServerController::_onCrossPromoBannerLoaded.remove(eng::HandlerKey{&banners, {}});
  }
  ListRecorder(const ListRecorder&) = delete;
  ListRecorder& operator=(const ListRecorder&) = delete;
  bool nothing() const { return icons.empty() && interstitials.empty() && banners.empty(); }
};

}  // namespace cptest
