#pragma once
// Sends the player to this game's page in the store app, to rate it.

class ZKNativeRateUs {
 public:
  /// Opens "market://details?id=" + the application's identifier, nothing appended.
  static void openNativeRateUs();
};
