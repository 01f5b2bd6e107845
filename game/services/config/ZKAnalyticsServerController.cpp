/*
 * Fetches the configuration document, blocking, and copies its values into the analytics manager.
 * The address is built from the build's domain and the application identifier; a failed request
 * goes to the packaged copy through the manager, which hands the text back here. Both routes meet
 * in parseDocument and populateZKAnalyticsParamsFromResponse, which writes the fields before
 * raising the event list that lets the manager start its SDK.
 */
#include "game/services/config/ZKAnalyticsServerController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/net/WebRequest.h"
#include "game/services/config/ZKAllPluginsDonotDestroy.h"
#include "game/services/config/ZKAnalyticConstants.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/config/ZKUtils.h"

namespace {

/// A value's text as the document's reader gives it: strings as they are, numbers and
/// booleans written out; objects, arrays and null carry no text.
std::optional<std::string> textOf(const eng::Json& parent, std::string_view key) {
  // Numbers keep their digits, so 0 becomes "0", which readBool takes as true; an array becomes
  // "", which it takes as false.
  const eng::Json value = parent.member(key);
  if (value.isNull()) return std::nullopt;
  if (value.isString()) return value.asString();
  if (value.isBool() || value.isNumber()) return value.dump();
  return std::string();
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first so that std::equal cannot read past the end of `b`; the casts are
  // needed because tolower is undefined for most negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

ZKAnalyticsServerController* ZKAnalyticsServerController::Instance() {
  if (!_instance) _instance = std::make_unique<ZKAnalyticsServerController>();
  return _instance.get();
}

bool ZKAnalyticsServerController::readBool(std::string_view text) {
  if (equalsIgnoringCase(text, "false")) return false;
  return !text.empty();
}

std::string ZKAnalyticsServerController::formatSingle(float value) {
  char buf[32];
  // The buffer holds the longest result of this format; 33.333332 comes out as "33.33333" and 50
  // as "50".
  std::snprintf(buf, sizeof buf, "%.7g", double(value));
  return buf;
}

float ZKAnalyticsServerController::drawRandomPercent() {
  // An integer grid of 2^24 + 1 points reaches 100 exactly, which a half-open real
  // distribution never does.
  static std::mt19937 rng{std::random_device{}()};
  constexpr uint32_t kSteps = 1u << 24;
  uint32_t k = std::uniform_int_distribution<uint32_t>(0, kSteps)(rng);
  // Computed in double and narrowed last: k = 8388608 gives 50, k = kSteps gives 100.
  return float(double(k) * 100.0 / double(kSteps));
}

std::optional<ZKAnalyticsDocument> ZKAnalyticsServerController::parseDocument(std::string_view text) {
  eng::JsonParseResult parsed = eng::Json::parse(text);
  const eng::Json& doc = parsed.value;
  if (!doc.isObject()) return std::nullopt;
  ZKAnalyticsDocument d;
  d.AnalyticsEnabled = textOf(doc, ZKAnalyticConstants::KEY_AnalyticsEnabled);
  d.DebugMode = textOf(doc, ZKAnalyticConstants::KEY_DebugMode);
  // If the key holds anything but an object, the flag stays false and the ids the manager already
  // has are kept.
  if (const eng::Json ids = doc.member(ZKAnalyticConstants::KEY_AnalyticsIDs); ids.isObject()) {
    d.hasAnalyticsIDs = true;
    d.FlurryID = textOf(ids, ZKAnalyticConstants::KEY_FlurryID);
    d.OneSignalID = textOf(ids, ZKAnalyticConstants::KEY_OneSignalID);
  }
  return d;
}

void ZKAnalyticsServerController::DownloadAllJsonData(ZKAnalyticsManager& manager) {
  ZKAllPluginsDonotDestroy* plugins = ZKAllPluginsDonotDestroy::instance();
  DomainName domain = plugins ? plugins->_domianNameURL : DomainName::NONE;
  baseURL = ZKUtils::GetDomainStringFromEnum(domain);
  // No address means no request, and the packaged copy is not read either; the manager keeps its
  // values.
  if (baseURL.empty()) {
    ZKLogsManager::DebugLogError(kLogName, "Dear Developer Select Domain Name");
    return;
  }
  // Plain concatenation, so the base address must already end in "/".
  baseURL += ZKAnalyticsURL;
  packagesURL = manager.engine().app().identifier() + ".json";
  // The random value only makes each launch's address differ, so no cache answers for the server.
  std::string url = baseURL + packagesURL + "?random=" + formatSingle(drawRandomPercent());

  eng::WebRequestPtr req = eng::WebRequest::getBlocking(url, timeoutSeconds);
  // This branch and the next both fall back on the packaged copy; they differ only in what they
  // log.
  if (req->isHttpError()) {
    ZKLogsManager::DebugLogError(manager.object(), req->error());
    ZKLogsManager::DebugLogError(kLogName, "Package Name: " + packagesURL + " not Found On Server");
    manager.ReadJsonAdsDataFromFile();
    return;
  }
  if (req->isNetworkError()) {
    ZKLogsManager::DebugLogError(kLogName, req->error());
    manager.ReadJsonAdsDataFromFile();
    return;
  }
  // The server answered. A body too large to keep arrives empty and so, like any answer that is
  // not a document, leaves the editor's values below.
  ZKLogsManager::DebugLog(manager.object(), "AllJsonData: " + req->text());
  std::optional<ZKAnalyticsDocument> doc = parseDocument(req->text());
  if (!doc) {
    // An answer that is not a document leaves the editor's values: the packaged copy is for
    // an unreachable server, not for a broken one.
    ZKLogsManager::DebugLogError(manager.object(), "Error in json response format");
    return;
  }
  populateZKAnalyticsParamsFromResponse(*doc, manager);
}

void ZKAnalyticsServerController::populateZKAnalyticsParamsFromResponse(const ZKAnalyticsDocument& document,
                                                                        ZKAnalyticsManager& manager) {
  // A missing key counts as off. This return leaves the manager's fields untouched and raises
  // nothing, so the SDK is not started from here.
  if (!document.AnalyticsEnabled || !readBool(*document.AnalyticsEnabled)) {
    ZKLogsManager::DebugLog(manager, "Analytics are Disabled From Server Side");
    return;
  }
  manager._AnalyticsEnabled = true;
  ZKLogsManager::DebugLog(manager, "Analytics are enabled From Server Side");
  // A document without this key leaves the debug switch as it was.
  if (document.DebugMode) manager._DebugMode = readBool(*document.DebugMode);
  if (document.hasAnalyticsIDs) {
    // The record is replaced whole: a document that has the ids object but no Flurry key clears
    // the old key.
    ZKAdAnalyticsIDS ids;
    ids._FlurryID = document.FlurryID;
    ids._OneSignalID = document.OneSignalID;
    manager._adAnalyticsIDS = ids;
  } else {
    ZKLogsManager::DebugLogError(kLogName, "Error in json response format");
  }
  // Raised last because the handler reads the fields set above; it is raised even when no ids
  // came, and the handler checks the key itself.
  if (!onPopulateZKAdsParmsCallback.empty()) onPopulateZKAdsParmsCallback.raise();
}

void ZKAnalyticsServerController::populateZKAnalyticsParamsFromFile(std::string_view text, ZKAnalyticsManager& manager) {
  // Text that is not a document resets the fields, whereas a readable one with analytics off
  // leaves them alone.
  if (std::optional<ZKAnalyticsDocument> doc = parseDocument(text)) populateZKAnalyticsParamsFromResponse(*doc, manager);
  else PopulateZKAnalyticsParamsEmpty(manager);
}

void ZKAnalyticsServerController::PopulateZKAnalyticsParamsEmpty(ZKAnalyticsManager& manager) {
  manager._AnalyticsEnabled = false;
  manager._DebugMode = false;
  // Empty strings rather than nullopt; hasFlurryID treats both as no key.
  manager._adAnalyticsIDS = ZKAdAnalyticsIDS{std::string(), std::string()};
}
