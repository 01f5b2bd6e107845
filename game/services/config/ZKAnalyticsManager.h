#pragma once
// The single entry through which screens report what the player does to the
// analytics service. Reporting goes nowhere until the remote configuration
// switches analytics on and supplies a key. Callers test Instance() for null
// before every report.
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/services/config/ZKAdAnalyticsIDS.h"
#include "game/services/config/ZKAnalyticsEvent.h"

class ZKAnalyticsManager : public eng::Component {
 public:
  /// The recorded manager, else the first one in the loaded scenes (recorded and made persistent); may be null.
  static ZKAnalyticsManager* Instance();

  /// Reports one event with exactly this name.
  void LogEvent(const std::string& eventName);
  /// Reports getStringFromEventType(event, 0).
  void LogEvent(ZKAnalyticsEvent event);
  /// Reports getStringFromEventType(event, |number|): the number's absolute value goes into the name.
  void LogEvent(ZKAnalyticsEvent event, int number);
  /// Starts one frame-rate sampling: after 10 s of game time, reports "FPS_" + the average rate.
  void LogFPSEvent();
  /// Reads the packaged configuration copy and applies it.
  void ReadJsonAdsDataFromFile();
  /// The event name of `event`; `number` goes into the names that take one. "unrecognized" for
  /// values outside the enum.
  static std::string getStringFromEventType(ZKAnalyticsEvent event, int number);
  /// `rate` rounded to the nearest whole number, halves to the even neighbour (59.5 -> 60, 58.5 -> 58).
  static int roundFrameRate(double rate);

  // Configuration values, filled by the remote configuration.
  bool _AnalyticsEnabled = false;
  bool _DebugMode = false;
  ZKAdAnalyticsIDS _adAnalyticsIDS;
  /// True while the frame-time average runs.
  bool isCalculatingDeltaTime = false;
  /// Running average of the real frame time, seconds; carries over between samplings.
  float deltaTime = 0;

  /// Game seconds a frame-rate sampling lasts.
  static constexpr double kFpsSampleSeconds = 10;
  /// Weight of the newest frame in the running average.
  static constexpr float kFrameTimeSmoothing = 0.1f;

  static inline eng::Ref<ZKAnalyticsManager> _instance;
  /// Set once the first manager of the run was created; later copies destroy themselves.
  static inline bool isFromAwake = false;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void onApplicationQuit() override;

 private:
  /// Handler of the configuration's event list: starts the analytics SDK when allowed.
  void OnPopulateZKAdsParms();
  /// Whether events may go out now: false, with the reason in the log, before the first run
  /// or while analytics is switched off.
  bool mayReport() const;
  void sendToSdk(const std::string& eventName);
  /// The event name of `event` with `number` already written out.
  static std::string eventName(ZKAnalyticsEvent event, const std::string& number);
  eng::Task averageFrameTime();
  eng::Task reportFrameRate();

  bool subscribed_ = false;
};
