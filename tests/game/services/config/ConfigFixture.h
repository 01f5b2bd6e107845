#pragma once
// A launch of the service layer's configuration objects against a configuration
// server on 127.0.0.1, with the packaged copy in a temporary resource folder and
// the trace read back as the service layer's tagged lines and the analytics events.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/net/NetSystem.h"
#include "game/services/config/ConfigServices.h"
#include "game/services/config/ZKAllPluginsDonotDestroy.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/config/ZKAnalyticsServerController.h"
#include "game/services/config/ZKLogsManager.h"
#include "sdk/analytics/Agent.h"
#include "tests/engine/net/TestServer.h"

namespace configtest {

/// The class-wide state the service layer keeps for a whole run; each test is a new run.
inline void resetServiceLayer() {
  ZKAnalyticsManager::isFromAwake = false;
  ZKAnalyticsManager::_instance.reset();
  ZKAllPluginsDonotDestroy::_instance.reset();
  ZKLogsManager::_instance.reset();
  ZKAnalyticsServerController::_instance.reset();
  ZKAnalyticsServerController::onPopulateZKAdsParmsCallback.clear();
}

/// The service layer's lines of a trace in order, as "I text" / "E text" without the
/// "ZKLogsManager: " prefix; every fixture that reads them back compares this form.
inline std::vector<std::string> zkLines(const std::vector<nlohmann::json>& trace) {
  std::vector<std::string> out;
  for (const auto& t : trace) {
    if (t["type"] != "log") continue;
    std::string text = t["text"];
    if (text.rfind(ZKLogsManager::kPrefix, 0) != 0) continue;
    out.push_back((t["level"] == "error" ? "E " : "I ") + text.substr(ZKLogsManager::kPrefix.size()));
  }
  return out;
}

inline constexpr const char* kEnabledDocument =
    R"({"AnalyticsEnabled": true, "DebugMode": false, "AnalyticsIDs": {"FlurryID": "FLURRYKEY", "OneSignalID": "OS"}})";

class ConfigFixture : public ::testing::Test {
 public:  // table rows arrange the fixture from outside
  // Declared before the engine so it outlives the engine's pooled connections.
  nettest::TestServer server;
  std::unique_ptr<eng::Engine> engine;
  std::filesystem::path dir;
  std::vector<nlohmann::json> trace;

  // What the configuration server answers (read on the server's thread).
  std::mutex serverMutex;
  int status = 200;
  std::string body = kEnabledDocument;
  std::chrono::milliseconds delay{0};
  std::vector<std::string> requestedPaths;
  std::vector<std::string> randomValues;

  void SetUp() override {
    resetServiceLayer();
    dir = std::filesystem::temp_directory_path() /
          ("config-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "resources");
    server.http().Get("/ZKAnalytics/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::chrono::milliseconds wait;
      {
        std::lock_guard lock(serverMutex);
        requestedPaths.push_back(req.path);
        randomValues.push_back(req.has_param("random") ? req.get_param_value("random") : "(none)");
        res.status = status;
        res.set_content(body, "application/json");
        wait = delay;
      }
      std::this_thread::sleep_for(wait);
    });
    server.start();
    engine = makeEngine();
  }

  void TearDown() override {
    engine.reset();
    resetServiceLayer();
    std::filesystem::remove_all(dir);
  }

  std::unique_ptr<eng::Engine> makeEngine() {
    auto e = std::make_unique<eng::Engine>();
    e->log().setEcho(false);
    e->addSystem(std::make_unique<eng::NetSystem>(*e));
    e->app().setDataDir(dir.string());
    e->app().setResourceDir((dir / "resources").string());
    e->app().info().identifier = "com.zk.schoolmissions";
    e->app().info().version = "1.0";
    e->app().info().domain = "ZEKORA_DOT_COM";
    e->app().info().publisherBase = server.url("/");
    e->trace().setListener([this](const std::string& line) { trace.push_back(nlohmann::json::parse(line)); });
    return e;
  }

  /// Writes the packaged copy "AnalyticsData" (nullopt: the application ships none).
  void packaged(std::optional<std::string> text) {
    auto path = dir / "resources" / "AnalyticsData.json";
    std::filesystem::remove(path);
    if (text) std::ofstream(path, std::ios::binary) << *text;
  }

  /// Builds the service objects as the splash scene does, lets `editor` set the manager's
  /// fields as the editor would, and runs the first frame (the manager's first run).
  ZKAnalyticsManager& launch(const std::function<void(ZKAnalyticsManager&)>& editor = {}) {
    engine->buildObjects([](eng::Engine& e) { buildConfigServices(e); });
    ZKAnalyticsManager* m = ZKAnalyticsManager::Instance();
    EXPECT_NE(m, nullptr);
    if (editor) editor(*m);
    engine->tick();
    return *m;
  }

  /// The service layer's lines in order, as "I text" / "E text" without the "ZKLogsManager: " prefix.
  std::vector<std::string> zkLines() const { return configtest::zkLines(trace); }
  /// Event names handed to the analytics SDK, in order.
  std::vector<std::string> sentEvents() const {
    std::vector<std::string> out;
    for (const auto& t : trace)
      if (t["type"] == "analytics") out.push_back(t["event"]);
    return out;
  }
  size_t requestCount() {
    std::lock_guard lock(serverMutex);
    return requestedPaths.size();
  }
  void clearTrace() { trace.clear(); }
};

/// Compares lines; an expected line ending in "*" matches any line that starts with the rest
/// followed by at least one character (the request's own error text, whose wording is the engine's).
inline void expectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) {
    const std::string& e = expected[i];
    if (!e.empty() && e.back() == '*') same = actual[i].size() >= e.size() && actual[i].compare(0, e.size() - 1, e, 0, e.size() - 1) == 0;
    else same = actual[i] == e;
  }
  if (same) return;
  std::string a, b;
  for (auto& l : actual) a += "  " + l + "\n";
  for (auto& l : expected) b += "  " + l + "\n";
  ADD_FAILURE() << "lines:\n" << a << "expected:\n" << b;
}

}  // namespace configtest
