#pragma once
// The displays as the splash scene authors them, fed with hand-made lists, with an
// analytics manager whose debug lines show what would be reported.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/crosspromo/CrossPromoServices.h"
#include "tests/game/services/crosspromo/CrossPromoFixture.h"

namespace cptest {

class DisplayFixture : public CrossPromoFixture {
 public:
  void SetUp() override {
    CrossPromoFixture::SetUp();
    engine->buildObjects([](eng::Engine& e) {
      e.createObject("ZKLogsManager").addComponent<ZKLogsManager>();
      e.createObject("ZKAnalyticsManager").addComponent<ZKAnalyticsManager>();
      buildCrossPromoServices(e);
    });
    engine->tick();
    // Analytics on with debug lines, so every report shows in the log without an SDK key.
    ZKAnalyticsManager* m = ZKAnalyticsManager::Instance();
    ASSERT_NE(m, nullptr);
    m->_AnalyticsEnabled = true;
    m->_DebugMode = true;
    trace.clear();
  }

  /// Games "com.zk.game1" .. "com.zk.gameN", game i with a picture i pixels wide.
  static std::vector<AppDetails> games(int n) {
    std::vector<AppDetails> out;
    for (int i = 1; i <= n; ++i) {
      std::string p = "com.zk.game" + std::to_string(i);
      out.emplace_back(storePage(p), eng::makeSolidTexture(i, 1, 10, 20, 30), p);
    }
    return out;
  }

  /// Event names the analytics manager was asked to report, in order.
  std::vector<std::string> reported() const {
    const std::string debug = "I ZKAnalyticsManager: ZKAnalytics EVENT: ";
    std::vector<std::string> out;
    for (const std::string& l : zkLines())
      if (l.rfind(debug, 0) == 0) out.push_back(l.substr(debug.size()));
    return out;
  }

  eng::Object& object(const std::string& path) {
    eng::Object* o = engine->findObjectByPath(path, /*includeInactive=*/true);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  eng::RectTransform& rectOf(const std::string& path) { return *object(path).getComponent<eng::RectTransform>(); }
  /// Width of the picture shown by the button or image `path`, 0 for none.
  int shownWidth(const std::string& path) {
    auto* img = object(path).getComponent<eng::UiImage>();
    return img && img->sprite ? img->sprite->width : 0;
  }
  bool visible(const std::string& path) {
    auto* img = object(path).getComponent<eng::UiImage>();
    return object(path).activeInHierarchy() && img && img->enabled();
  }

  /// Taps the active button `name` as a pointer would; "" when it received the click.
  std::string tap(const std::string& name) {
    auto* ui = engine->system<eng::UiSystem>();
    eng::UiButton* b = ui->findButton(name);
    if (!b) return "no active button " + name;
    return ui->tap(*b);
  }
};

}  // namespace cptest
