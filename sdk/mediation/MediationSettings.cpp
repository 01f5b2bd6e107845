/*
 * Turns an optional JSON file into mediation settings, starting from the struct's defaults. Each
 * key found overwrites one field, first from the top level and then, for headless runs, from the
 * nested object, so a key absent from both keeps its default. Work happens on a local copy that
 * reaches the caller only when every layer read has succeeded.
 */
#include "sdk/mediation/MediationSettings.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Json.h"

namespace sdk::mediation {

namespace {

template <class T>
void readNumber(const eng::Json& doc, const char* key, T& out, double lo, double hi) {
  const eng::Json value = doc.member(key);
  if (!value.isNumber()) return;
  // Clamping comes before the cast because converting a double outside the target type's range is
  // undefined; a seed of 1e12 becomes 4294967295, and -5 becomes 0.
  out = static_cast<T>(std::clamp(value.asNumber(), lo, hi));
}

// One layer of keys; the headless layer is read over the top-level one.
bool readLayer(const eng::Json& doc, MediationSettings& s, std::string& error) {
  readNumber(doc, "initDelaySeconds", s.initDelaySeconds, 0.0, 600.0);
  readNumber(doc, "loadDelaySeconds", s.loadDelaySeconds, 0.0, 600.0);
  // A retry faster than a frame would make an unfilled SDK ask every frame.
  readNumber(doc, "retrySeconds", s.retrySeconds, 0.1, 3600.0);
  readNumber(doc, "fillRate", s.fillRate, 0.0, 1.0);
  readNumber(doc, "seed", s.seed, 0.0, 4294967295.0);
  readNumber(doc, "interstitialCloseDelaySeconds", s.interstitialCloseDelaySeconds, 0.0, 60.0);
  readNumber(doc, "interstitialPacingSeconds", s.interstitialPacingSeconds, 0.0, 86400.0);
  readNumber(doc, "interstitialSessionDelaySeconds", s.interstitialSessionDelaySeconds, 0.0, 86400.0);
  readNumber(doc, "rewardedSeconds", s.rewardedSeconds, 0.0, 600.0);
  readNumber(doc, "autoCloseSeconds", s.autoCloseSeconds, 0.0, 3600.0);
  // The current value is the fallback, so a headless layer without this key keeps the top-level
  // answer.
  s.failInitialization = doc.member("failInitialization").asBool(s.failInitialization);
  if (doc.contains("consent")) {
    const std::string answer = doc.member("consent").asString();
    if (answer == "ask") s.consent = ConsentPreAnswer::Ask;
    else if (answer == "accept") s.consent = ConsentPreAnswer::Accept;
    else if (answer == "refuse") s.consent = ConsentPreAnswer::Refuse;
    else {
      error = "consent must be \"ask\", \"accept\" or \"refuse\"";
      return false;
    }
  }
  return true;
}

}  // namespace

bool loadMediationSettings(const std::string& path, bool headless, MediationSettings& settings, std::string& error) {
  // Reset first, so that every failing return below leaves plain defaults, not the caller's
  // earlier values.
  settings = MediationSettings{};
  eng::Json doc;
  if (!eng::readOptionalJsonObjectFile(path, doc, error)) return false;
  if (doc.isNull()) return true;  // no file: the defaults are a complete configuration
  MediationSettings s;
  std::string why;
  bool ok = readLayer(doc, s, why);
  if (ok && headless) {
    // A "headless" value that is not an object is ignored without an error.
    if (const eng::Json layer = doc.member("headless"); layer.isObject()) ok = readLayer(layer, s, why);
  }
  if (!ok) {
    error = path + ": " + why;
    return false;
  }
  settings = s;
  return true;
}

std::string defaultMediationSettingsPath() {
  // A variable set to an empty string counts as unset.
  if (const char* env = std::getenv("SM_MEDIATION_SETTINGS"); env && *env) return env;
  return eng::assetPath("mediation.json");
}

}  // namespace sdk::mediation
