#pragma once
// The mediation stand-in's own settings, read from assets/mediation.json (or the
// file named by SM_MEDIATION_SETTINGS), so every state of the SDK can be made to happen.
#include <cstdint>
#include <string>

namespace sdk::mediation {

/// How the privacy-consent question is answered when nothing is stored yet.
enum class ConsentPreAnswer { Ask, Accept, Refuse };

struct MediationSettings {
  /// Real seconds from initialise (and an answered consent question) to the initialised notification.
  double initDelaySeconds = 1.0;
  /// Real seconds a load request takes before the ad is cached or reported unfilled.
  double loadDelaySeconds = 2.0;
  /// Real seconds after an unfilled interstitial or rewarded load before the SDK asks again.
  double retrySeconds = 10.0;
  /// Share of load requests that get an ad, 0..1 (0 never, 1 always).
  double fillRate = 1.0;
  /// Seed of the generator that decides fill, one draw per load request: the same seed and
  /// the same requests give the same answers, so runs repeat.
  uint32_t seed = 1;
  /// Initialisation reports failure (and nothing is ever cached in this run).
  bool failInitialization = false;
  /// Answers the consent question without showing the dialog (not stored: a setting, not a person).
  ConsentPreAnswer consent = ConsentPreAnswer::Ask;
  /// Real seconds before the interstitial's close control appears.
  double interstitialCloseDelaySeconds = 2.0;
  /// Pacing: fewest real seconds from one interstitial shown to the next (0: none). Inside it the
  /// SDK answers "not ready", as an ad network's frequency cap does, with an ad cached or not.
  double interstitialPacingSeconds = 60.0;
  /// No interstitial in a session's first this many real seconds, counted from initialise (0: none).
  double interstitialSessionDelaySeconds = 30.0;
  /// Real seconds a rewarded ad must stay on screen to earn its reward.
  double rewardedSeconds = 5.0;
  /// Real seconds after which a full-screen test ad closes by itself as if closed by hand; 0 never.
  /// Unattended runs use it so the creative does not cover a script's next tap.
  double autoCloseSeconds = 0.0;
};

/// Reads `path`. Keys: "initDelaySeconds", "loadDelaySeconds", "retrySeconds", "fillRate",
/// "seed", "interstitialCloseDelaySeconds", "interstitialPacingSeconds",
/// "interstitialSessionDelaySeconds", "rewardedSeconds", "autoCloseSeconds" (numbers),
/// "failInitialization" (bool), "consent" ("ask", "accept", "refuse"), and "headless", an object
/// of the same keys that replace the top-level ones when `headless` is true. Missing keys keep
/// their defaults; out-of-range numbers are clamped. A missing file gives the defaults and true;
/// a damaged file or an unknown consent answer gives the defaults, false and `error`.
[[nodiscard]] bool loadMediationSettings(const std::string& path, bool headless, MediationSettings& settings,
                                         std::string& error);

/// Where the settings file lives: $SM_MEDIATION_SETTINGS, else mediation.json in the game's data
/// folder (--assets, $SM_ASSETS_DIR or the source tree's assets/).
std::string defaultMediationSettingsPath();

}  // namespace sdk::mediation
