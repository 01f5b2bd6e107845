#pragma once
// The remote-configuration client: downloads this game's configuration document
// from the publisher's server (falling back on the packaged copy) and applies it
// to the analytics manager. A plain object with one shared instance, not a component.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/EventList.h"

class ZKAnalyticsManager;

/// Raised after a document that switched analytics on was applied.
using OnPopulateZKAdsParm = eng::EventList<>;

/// A configuration document as read: each value as its text, nullopt where the key is missing
/// (or JSON null). Other keys of the document are not kept.
struct ZKAnalyticsDocument {
  std::optional<std::string> AnalyticsEnabled;
  std::optional<std::string> DebugMode;
  /// True when "AnalyticsIDs" is present and an object.
  bool hasAnalyticsIDs = false;
  std::optional<std::string> FlurryID;
  std::optional<std::string> OneSignalID;
};

class ZKAnalyticsServerController {
 public:
  /// The shared client, created on first use; lives for the rest of the run.
  static ZKAnalyticsServerController* Instance();

  /// Fetches and applies the configuration, blocking until the request is done (at most
  /// `timeoutSeconds`). Called once, by the analytics manager's first run, with itself.
  void DownloadAllJsonData(ZKAnalyticsManager& manager);
  /// Applies `document` to the manager's three configuration fields; raises the event list
  /// when the document switched analytics on.
  void populateZKAnalyticsParamsFromResponse(const ZKAnalyticsDocument& document, ZKAnalyticsManager& manager);
  /// Applies `text` when it is a JSON document, else resets the configuration (silently).
  void populateZKAnalyticsParamsFromFile(std::string_view text, ZKAnalyticsManager& manager);
  /// Analytics and debug off, a new id record with both ids "". Does not raise the event list.
  void PopulateZKAnalyticsParamsEmpty(ZKAnalyticsManager& manager);

  /// Reads `text` as a configuration document: nullopt unless it is a JSON object.
  static std::optional<ZKAnalyticsDocument> parseDocument(std::string_view text);
  /// Lenient boolean: "true"/"false" in any letter case give that value, other non-empty text is true.
  static bool readBool(std::string_view text);
  /// `value` in the default short text of a single-precision number (at most 7 significant digits).
  static std::string formatSingle(float value);
  /// A number drawn uniformly from 0 to 100, both ends included.
  static float drawRandomPercent();

  /// The chosen base address, then that plus ZKAnalyticsURL.
  std::string baseURL;
  /// The document's file name: package name + ".json".
  std::string packagesURL;
  /// Folder of the configuration documents on the server.
  const std::string ZKAnalyticsURL = "ZKAnalytics/";
  /// Longest the download may hold the main thread, seconds.
  double timeoutSeconds = 10;

  static inline OnPopulateZKAdsParm onPopulateZKAdsParmsCallback;
  static inline std::unique_ptr<ZKAnalyticsServerController> _instance;

  /// The class name its log lines carry.
  static constexpr std::string_view kLogName = "ZKAnalyticsServerController";
};
