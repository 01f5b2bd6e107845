#pragma once
// The service ids of the configuration document.
#include <optional>
#include <string>

struct ZKAdAnalyticsIDS {
  /// The analytics service's key for this game; nullopt when the document had none (treated as empty).
  std::optional<std::string> _FlurryID = std::string();
  /// Push-notification service id; stored, not used.
  std::optional<std::string> _OneSignalID = std::string();

  /// True when there is a key to start the analytics service with.
  bool hasFlurryID() const { return _FlurryID && !_FlurryID->empty(); }
};
