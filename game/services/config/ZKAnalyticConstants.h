#pragma once
// Keys of the remote configuration document and the name of its packaged copy.
#include <string_view>

struct ZKAnalyticConstants {
  static constexpr std::string_view FILE_PATH_AnalyticData = "AnalyticsData";
  static constexpr std::string_view KEY_AnalyticsEnabled = "AnalyticsEnabled";
  static constexpr std::string_view KEY_DebugMode = "DebugMode";
  static constexpr std::string_view KEY_AnalyticsIDs = "AnalyticsIDs";
  static constexpr std::string_view KEY_FlurryID = "FlurryID";
  static constexpr std::string_view KEY_OneSignalID = "OneSignalID";
};
