// The level runner's calls into the service layer: what is reported under which
// level number, the console lines, the sounds and the interstitial requests. The
// services are added disabled, so they register as the run's instances without
// starting their SDKs or downloads; the analytics manager's debug mode puts each
// event in the log, where the test reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "game/core/GTSoundManager.h"
#include "game/core/GameSounds.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "tests/game/level/LevelFixture.h"
#include "tests/support/ServiceLayerReset.h"

using namespace eng;

namespace {

void resetServices() {
  servicetest::resetServiceManagers();
  GTSoundManager::instance_.reset();
}

class LevelRunnerServicesTest : public LevelFixture {
 protected:
  void SetUp() override {
    resetServices();
    LevelFixture::SetUp();
  }
  void TearDown() override {
    enginePtr.reset();
    resetServices();
  }

  /// Builds the services (they persist, as the splash leaves them), then the scene for `selected`.
  void buildWithServices(int selected) {
    engine().addSystem(std::make_unique<AudioSystem>(engine(), /*headless=*/true));
    engine().buildObjects([](Engine& e) {
      Object& services = e.createObject("Services");
      auto& analytics = services.addComponent<ZKAnalyticsManager>();
      analytics._AnalyticsEnabled = true;
      analytics._DebugMode = true;
      analytics.setEnabled(false);
      services.addComponent<ZKAdsManager>().setEnabled(false);
      buildSoundManager(e);
    });
    build(selected);
  }

  /// What the runner handed on, in order: "event <name>", "console <text>", "sound <clip>", "interstitial".
  std::vector<std::string> reports(size_t from = 0) const {
    static const std::string kEvent = "ZKAnalytics EVENT: ";
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      if (auto at = l.find(kEvent); at != l.npos) {
        out.push_back("event " + l.substr(at + kEvent.size(), l.find('"', at) - at - kEvent.size()));
      } else if (l.find("\"type\":\"sound\"") != l.npos) {
        auto at = l.find("\"clip\":\"") + 8;
        out.push_back("sound " + l.substr(at, l.find('"', at) - at));
      } else if (l.find("Interstitial ad requested") != l.npos) {
        out.push_back("interstitial");
      } else if (l.find("\"level\":\"info\"") != l.npos && l.find("Level_No_") != l.npos) {
        auto at = l.find("\"text\":\"") + 8;
        out.push_back("console " + l.substr(at, l.find('"', at) - at));
      }
    }
    return out;
  }
};

TEST_F(LevelRunnerServicesTest, CompletionReportsTheOneBasedLevelAfterTheConsoleLineAndBeforeAdvancing) {
  buildWithServices(6);
  EXPECT_EQ(reports(), std::vector<std::string>{"event Level_No_7_Play"});
  const size_t atStart = lines.size();
  startLevel();
  EXPECT_EQ(reports(atStart), std::vector<std::string>{"sound GPMusic"});

  VEPlayerTriggerHandler::onPlayerRached.raise();
  const size_t atDestination = lines.size();
  engine().runFor(1.1);
  EXPECT_EQ(reports(atDestination),
            (std::vector<std::string>{"sound GameCmpltSFX", "interstitial", "event Level_No_7_Complete",
                                      "console Level_No_7_Complete", "event level_7_complete"}));
  EXPECT_EQ(GTSessionManager::_selectedLvl, 7);
}

TEST_F(LevelRunnerServicesTest, TestLevelReportsTheMenusChoiceOnLoadAndItsOwnLevelAfterwards) {
  buildWithServices(2);
  runner->testLevel = true;
  runner->levelNo = 7;
  startLevel();
  runner->TimeOverGameOver();
  EXPECT_EQ(reports(), (std::vector<std::string>{"event Level_No_3_Play", "sound GPMusic", "sound GameOverSFX",
                                                 "interstitial", "event Level_No_8_Fail", "console Level_No_8_Fail"}))
      << "failure reports no enumerated event";
  EXPECT_EQ(GTSessionManager::_selectedLvl, 7) << "failure leaves the level as it was";
}

}  // namespace
