/*
 * Turns game events into names and sends them to the analytics service, subject to switches that
 * the remote configuration sets. The first manager to wake persists; its start blocks on the
 * download, which fills the public configuration fields and then raises the event list whose
 * handler starts the SDK. That handler is attached in onEnable, so onEnable has to run before
 * start. Named events pass through mayReport and the key check before sendToSdk, while frame-rate
 * sampling runs as two coroutines sharing `deltaTime` and `isCalculatingDeltaTime`.
 */
#include "game/services/config/ZKAnalyticsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "game/services/config/ZKAllPluginsDonotDestroy.h"
#include "game/services/config/ZKAnalyticConstants.h"
#include "game/services/config/ZKAnalyticsServerController.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/config/ZKUtils.h"
#include "sdk/analytics/Agent.h"

namespace {

constexpr const char* kNotLoadedText = "LOAD SPLASH SCREEN ANALYTICS NOT WORKING...";
constexpr const char* kDisabledText = "Analytics are disabled From Server";
constexpr const char* kNoKeyText = "Flurry Id empty";
constexpr const char* kDebugPrefix = "ZKAnalytics EVENT: ";

}  // namespace

ZKAnalyticsManager* ZKAnalyticsManager::Instance() {
  // Taken before the lookup, which records what it finds, so only a newly found manager is marked
  // persistent here.
  bool known = _instance.get() != nullptr;
  ZKAnalyticsManager* found = eng::lookupSingleInstance(_instance);
  if (found && !known) found->object().markPersistent();
  return found;
}

// ---- lifecycle

void ZKAnalyticsManager::awake() {
  // The test is on the static flag, not on `_instance`: while it is set, a new copy goes even if
  // the first manager no longer exists.
  if (isFromAwake) {
    // A later copy (its scene loaded again): the first manager already downloaded and reports.
    engine().destroy(object());
    return;
  }
  _instance = eng::Ref<ZKAnalyticsManager>(this);
  object().markPersistent();
  isFromAwake = true;
}

void ZKAnalyticsManager::onEnable() {
  // A copy that awake has just condemned must not subscribe, or the configuration event would
  // reach its handler as well.
  if (object().destroyRequested()) return;
  ZKAnalyticsServerController::onPopulateZKAdsParmsCallback.add(this, &ZKAnalyticsManager::OnPopulateZKAdsParms);
  subscribed_ = true;
}

void ZKAnalyticsManager::onDisable() {
  if (!subscribed_) return;
  ZKAnalyticsServerController::onPopulateZKAdsParmsCallback.remove(this, &ZKAnalyticsManager::OnPopulateZKAdsParms);
  subscribed_ = false;
}

void ZKAnalyticsManager::start() {
  // Blocks until the configuration is applied, so the SDK is running (where allowed)
  // before the start-up events below are reported.
  ZKAnalyticsServerController::Instance()->DownloadAllJsonData(*this);
  ZKAllPluginsDonotDestroy* plugins = ZKAllPluginsDonotDestroy::instance();
  DomainName domain = plugins ? plugins->_domianNameURL : DomainName::NONE;
  // The 0 is a filler, since these three names take no number; version 1.4 gives "VersionNo_1.4".
  LogEvent(getStringFromEventType(ZKAnalyticsEvent::GameLaunch, 0) + "_" + engine().app().identifier());
  LogEvent(getStringFromEventType(ZKAnalyticsEvent::VersionNo, 0) + "_" + engine().app().version());
  LogEvent(getStringFromEventType(ZKAnalyticsEvent::DomainName, 0) + "_" + ZKUtils::GetDomainEnumName(domain));
}

void ZKAnalyticsManager::onApplicationQuit() { LogEvent(ZKAnalyticsEvent::OnApplicationQuit); }

// ---- configuration

void ZKAnalyticsManager::ReadJsonAdsDataFromFile() {
  std::optional<std::string> text = engine().app().loadTextResource(ZKAnalyticConstants::FILE_PATH_AnalyticData);
  // A missing resource changes no configuration field.
  if (!text) {
    ZKLogsManager::DebugLogError(*this, "ReadJsonAdsDataFromFile() Analytics Json Data Not Found");
    return;
  }
  ZKLogsManager::DebugLog(*this, "jsonString: " + *text);
  ZKAnalyticsServerController::Instance()->populateZKAnalyticsParamsFromFile(*text, *this);
}

// Runs when the event list is raised, after the document's values are in the fields, so the debug
// switch and key read here are the new ones.
void ZKAnalyticsManager::OnPopulateZKAdsParms() {
  if (!_AnalyticsEnabled) {
    ZKLogsManager::DebugLog(*this, kDisabledText);
    return;
  }
  // This test also rules out nullopt, which makes the dereference passed to build valid.
  if (!_adAnalyticsIDS.hasFlurryID()) {
    ZKLogsManager::DebugLog(*this, kNoKeyText);
    return;
  }
  sdk::analytics::Builder()
      .withCrashReporting(true)
      .withLogEnabled(_DebugMode)
      .withLogLevel(sdk::analytics::LogLevel::Verbose)
      .build(engine(), *_adAnalyticsIDS._FlurryID);
}

// ---- reporting

void ZKAnalyticsManager::sendToSdk(const std::string& eventName) {
  (void)sdk::analytics::Agent::logEvent(eventName);  // the caller never learns whether it went out
}

bool ZKAnalyticsManager::mayReport() const {
  if (!isFromAwake) {
    ZKLogsManager::DebugLogError(*this, kNotLoadedText);
    return false;
  }
  if (!_AnalyticsEnabled) {
    ZKLogsManager::DebugLog(*this, kDisabledText);
    return false;
  }
  return true;
}

void ZKAnalyticsManager::LogEvent(const std::string& eventName) {
  if (!mayReport()) return;
  // The debug line comes before the key check, so an event that is allowed but has no key still
  // shows in the log.
  if (_DebugMode) ZKLogsManager::DebugLog(*this, kDebugPrefix + eventName);
  if (!_adAnalyticsIDS.hasFlurryID()) {
    ZKLogsManager::DebugLog(*this, kNoKeyText);
    return;
  }
  sendToSdk(eventName);
}

void ZKAnalyticsManager::LogEvent(ZKAnalyticsEvent event) { LogEvent(getStringFromEventType(event, 0)); }

void ZKAnalyticsManager::LogEvent(ZKAnalyticsEvent event, int number) {
  // Through 64 bits: the absolute value of the most negative int does not fit in an int.
  LogEvent(eventName(event, std::to_string(std::llabs(static_cast<long long>(number)))));
}

// Keeps the sign: LevelPlay with -3 gives "level_-3_play" here, while LogEvent with the same
// arguments reports "level_3_play".
std::string ZKAnalyticsManager::getStringFromEventType(ZKAnalyticsEvent event, int number) {
  return eventName(event, std::to_string(number));
}

std::string ZKAnalyticsManager::eventName(ZKAnalyticsEvent event, const std::string& n) {
  using E = ZKAnalyticsEvent;
  // There is no default case, so a compiler can warn about an enumerator left out; values outside
  // the enum drop to the return after the switch.
  switch (event) {
    case E::DomainName: return "DomainName";
    case E::VersionNo: return "VersionNo";
    case E::GameLaunch: return "GameLaunch";
    case E::PlayBtn: return "play_btn_click";
    case E::SettingsBtn: return "settings_btn_click";
    case E::RateUsBtn: return "rateus_btn_click";
    case E::RateUsInGame: return "rateus_in_game";
    case E::RateUsYes: return "rateus_yes";
    case E::RateUsNo: return "rateus_no";
    case E::MoreGamesBtn: return "moregames_btn_click";
    case E::ExitBtn: return "exit_btn_click";
    // These two names are misspelt on the analytics side too; reports depend on them as they are.
    case E::HelpBtn: return "help_ban_click";
    case E::ShopOpen: return "shop_open";
    case E::WatchVideoUnlockLvl: return "watch_video_UnlcokLVL";
    case E::WatchVideoEarnCoins: return "watch_video_EarnCoins";
    case E::PlayerPurchased: return "player_" + n + "_purchased";
    case E::PlayerSelect: return "player_" + n + "_selected";
    case E::VehiclePurchased: return "vehicle_" + n + "_purchased";
    case E::VehicleSelect: return "vehicle_" + n + "_selected";
    case E::WeaponPurchased: return "weapon_" + n + "_purchased";
    case E::WeaponSelect: return "weapon_" + n + "_selected";
    case E::ToolPurchased: return "tool_" + n + "_purchased";
    case E::ToolSelect: return "tool_" + n + "_selected";
    case E::ItemPurchased: return "item_" + n + "_purchased";
    case E::ItemSelect: return "item_" + n + "_selected";
    case E::LevelPlay: return "level_" + n + "_play";
    case E::LevelFailed: return "level_" + n + "_failed";
    case E::LevelComplete: return "level_" + n + "_complete";
    case E::GameModeSelected: return "gamemode_" + n + "_selected";
    case E::OnApplicationPause: return "OnApplicationPause";
    case E::OnApplicationResume: return "OnApplicationResume";
    case E::OnApplicationQuit: return "OnApplicationQuit";
  }
  return "unrecognized";
}

// ---- frame rate

int ZKAnalyticsManager::roundFrameRate(double rate) {
  // NaN and infinity have no whole-number value; the clamp below then keeps the conversion to int
  // in range, so 1e9 becomes 1000000.
  if (!std::isfinite(rate)) return 0;
  // The default rounding mode rounds halves to even.
  return int(std::nearbyint(std::clamp(rate, 0.0, 1e6)));
}

void ZKAnalyticsManager::LogFPSEvent() {
  // Refuses before anything starts. The first coroutine measures; the second waits, stops the
  // first and reports.
  if (!mayReport()) return;
  startCoroutine(averageFrameTime());
  startCoroutine(reportFrameRate());
}

eng::Task ZKAnalyticsManager::averageFrameTime() {
  isCalculatingDeltaTime = true;
  while (isCalculatingDeltaTime) {
    // Moves a tenth of the way to the newest frame: from 0.020 s, a 0.030 s frame gives 0.020 +
    // 0.010 * 0.1 = 0.021 s.
    deltaTime += (engine().time().unscaledDeltaTime - deltaTime) * kFrameTimeSmoothing;
    co_await eng::WaitForEndOfFrame{};
  }
}

eng::Task ZKAnalyticsManager::reportFrameRate() {
  co_await eng::WaitForSeconds(kFpsSampleSeconds);
  // Ends the loop in averageFrameTime at its next check; `deltaTime` is kept as the starting point
  // of the next sampling.
  isCalculatingDeltaTime = false;
  // Written as a negation so that NaN is caught along with zero.
  if (!(deltaTime > 0)) {
    // No frame time was measured (a clock that does not move): a rate would be meaningless.
    ZKLogsManager::DebugLog(*this, "FPS sample has no frame time");
    co_return;
  }
  // An average frame of 0.020 s gives "FPS_50".
  std::string name = "FPS_" + std::to_string(roundFrameRate(1.0f / deltaTime));
  if (_DebugMode) ZKLogsManager::DebugLog(*this, kDebugPrefix + name);
  // Checked again because the settings may have changed during the wait; unlike in LogEvent, the
  // debug line comes before this check.
  if (!_AnalyticsEnabled) {
    ZKLogsManager::DebugLog(*this, kDisabledText);
  } else if (!_adAnalyticsIDS.hasFlurryID()) {
    ZKLogsManager::DebugLog(*this, kNoKeyText);
  } else {
    sendToSdk(name);
  }
}
