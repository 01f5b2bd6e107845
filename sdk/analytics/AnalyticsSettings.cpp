/*
 * Loads the analytics settings from an optional JSON file, clamping numbers and checking the
 * collector address. Values are gathered in a local copy and handed over only once everything
 * passed.
 */
#include "sdk/analytics/AnalyticsSettings.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Json.h"

namespace sdk::analytics {

namespace {

bool isHttpAddress(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  // Control characters would let a settings file smuggle extra header lines into the request.
  return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Leaves `out` untouched when the value is not a number. Clamping happens as double, before the
// cast: for batchSize, 5000 becomes 1000 and 2.7 becomes 2.
template <class T>
void readNumber(const eng::Json& doc, const char* key, T& out, T lo, T hi) {
  const eng::Json value = doc.member(key);
  if (!value.isNumber()) return;
  out = static_cast<T>(std::clamp(value.asNumber(), double(lo), double(hi)));
}

}  // namespace

bool loadAnalyticsSettings(const std::string& path, AnalyticsSettings& settings, std::string& error) {
  // Reset first, so each failing return below leaves plain defaults rather than the caller's old
  // values.
  settings = AnalyticsSettings{};
  eng::Json doc;
  if (!eng::readOptionalJsonObjectFile(path, doc, error)) return false;
  if (doc.isNull()) return true;  // no file: the defaults are a complete configuration
  AnalyticsSettings s;
  s.collectorUrl = doc.member("collector").asString(s.collectorUrl);
  readNumber(doc, "batchSize", s.batchSize, 1, 1000);
  readNumber(doc, "retrySeconds", s.retrySeconds, 0.1, 86400.0);
  readNumber(doc, "uploadTimeoutSeconds", s.uploadTimeoutSeconds, 1.0, 600.0);
  readNumber(doc, "maxQueuedEvents", s.maxQueuedEvents, size_t(10), size_t(1000000));
  if (!s.collectorUrl.empty() && !isHttpAddress(s.collectorUrl)) {
    error = path + ": collector must be an http or https address";
    return false;
  }
  settings = s;
  return true;
}

std::string defaultAnalyticsSettingsPath() {
  return eng::assetPath("analytics-sdk.json");
}

}  // namespace sdk::analytics
