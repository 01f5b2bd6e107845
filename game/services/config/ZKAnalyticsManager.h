#pragma once
// The single entry through which screens report what the player does.
// Callers test Instance() for null before every report.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "game/services/config/ZKAnalyticsEvent.h"

/// Service ids of the configuration document.
struct ZKAdAnalyticsIDS {
  /// Analytics key of this game; empty when unknown (a missing key is stored as empty too).
  std::string _FlurryID;
  bool _FlurryIDIsNull = false;
  std::string _OneSignalID;
  bool _OneSignalIDIsNull = false;
};

class ZKAnalyticsManager : public eng::Component {
 public:
  /// The recorded manager, else the first one in the loaded scenes (recorded and made persistent); may be null.
  static ZKAnalyticsManager* Instance();

  void LogEvent(const std::string& eventName);
  void LogEvent(ZKAnalyticsEvent event);
  /// The number's absolute value goes into the name.
  void LogEvent(ZKAnalyticsEvent event, int number);
  /// Starts one frame-rate sampling.
  void LogFPSEvent();
  static std::string getStringFromEventType(ZKAnalyticsEvent event, int number);

  // Configuration values (filled by the remote configuration).
  bool _AnalyticsEnabled = false;
  bool _DebugMode = false;
  ZKAdAnalyticsIDS _adAnalyticsIDS;
  bool _hasAdAnalyticsIDS = true;
  bool isCalculatingDeltaTime = false;
  float deltaTime = 0;

  static inline eng::Ref<ZKAnalyticsManager> _instance;
  static inline bool isFromAwake = false;

  void awake() override;
  void start() override;
  void onApplicationQuit() override;
};
