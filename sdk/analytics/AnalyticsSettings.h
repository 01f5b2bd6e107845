#pragma once
// The analytics stand-in's own settings, read from assets/analytics-sdk.json.
#include <cstddef>
#include <string>

namespace sdk::analytics {

struct AnalyticsSettings {
  /// http(s) address that accepts event batches by POST; empty keeps events on the device only.
  std::string collectorUrl;
  /// Events per upload (1..1000; 50 typical). Bigger batches mean fewer requests but longer resends.
  int batchSize = 50;
  /// Real seconds to wait after a failed upload before sending the same batch again (>= 0.1).
  double retrySeconds = 30;
  /// Upload time-out, seconds; a batch still unanswered after it counts as failed.
  double uploadTimeoutSeconds = 20;
  /// Most events kept on the device (>= 10); past it the oldest are dropped so the file cannot grow
  /// without bound while no collector takes them.
  size_t maxQueuedEvents = 10000;
};

/// Reads the settings file at `path`. Keys: "collector" (text), "batchSize", "retrySeconds",
/// "uploadTimeoutSeconds", "maxQueuedEvents" (numbers); a missing key keeps its default and an
/// out-of-range value is clamped. A missing file gives the defaults (no collector) and true; a
/// damaged file or a collector that is not an http(s) address gives the defaults, false and `error`.
[[nodiscard]] bool loadAnalyticsSettings(const std::string& path, AnalyticsSettings& settings, std::string& error);

/// Where the settings file lives: analytics-sdk.json in the game's data folder (eng::assetPath).
std::string defaultAnalyticsSettingsPath();

}  // namespace sdk::analytics
