#include "game/services/crosspromo/CrossPromotionServerController.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/SingleInstance.h"
#include "engine/net/WebRequest.h"
#include "game/services/config/ZKAllPluginsDonotDestroy.h"
#include "game/services/config/ZKAnalyticsServerController.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/config/ZKUtils.h"

namespace {

/// Side of the texture an entry gets when its picture does not decode, pixels.
constexpr int kUndecodedPictureSide = 100;

/// A catalogue entry as it may appear in a log line: JSON-escaped and cut short, so a hostile
/// catalogue can neither forge log lines nor flood them.
std::string describeEntry(const eng::Json& entry) {
  constexpr size_t kMaxShown = 80;
  std::string text = entry.dump();
  if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
  return text;
}

bool isPackageChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool CrossPromotionServerController::isWellFormedPackageName(std::string_view name) {
  // Store package names are dot-separated segments; an empty segment covers leading,
  // trailing and doubled dots, and the character set keeps "/", "?", "%" and ".." out of
  // the picture addresses and the store links built from the name.
  if (name.empty() || name.size() > kMaxPackageNameLength) return false;
  size_t segment = 0;
  for (char c : name) {
    if (c == '.') {
      if (segment == 0) return false;
      segment = 0;
    } else if (isPackageChar(c)) {
      ++segment;
    } else {
      return false;
    }
  }
  return segment > 0;
}

std::optional<std::vector<std::string>> CrossPromotionServerController::readCatalogue(
    std::string_view body, std::string_view group, std::vector<std::string>& skipped) {
  eng::JsonParseResult catalogue = eng::Json::parse(body);
  if (!catalogue.value.isObject()) return std::nullopt;
  std::vector<std::string> packages;
  for (const eng::Json& entry : catalogue.value.member(group).items()) {
    if (std::string name = entry.asString(); entry.isString() && isWellFormedPackageName(name)) {
      packages.push_back(std::move(name));
    } else {
      skipped.push_back(describeEntry(entry));
    }
  }
  return packages;
}

std::string CrossPromotionServerController::randomQueryValue() {
  return ZKAnalyticsServerController::formatSingle(ZKAnalyticsServerController::drawRandomPercent());
}

void CrossPromotionServerController::awake() {
  if (!eng::claimSingleInstance(_instance, *this)) return;
  googleStoreBaseURL = engine().app().info().storeHost + "/store/apps/details?id=";
  storeBaseURL = googleStoreBaseURL;
}

void CrossPromotionServerController::onEnable() {
  ZKAllPluginsDonotDestroy* plugins = ZKAllPluginsDonotDestroy::instance();
  const DomainName domain = plugins ? plugins->_domianNameURL : DomainName::NONE;
  baseURL = ZKUtils::GetDomainStringFromEnum(domain);
  if (baseURL.empty()) {
    ZKLogsManager::DebugLogError(*this, "Dear Developer Select Domain Name For Cross Promotion");
    return;
  }
  baseURL += crossPromoURL;
  try {
    startCoroutine(fetchGroup());
  } catch (const std::exception& e) {
    engine().log().error(e.what());
  }
}

eng::Task CrossPromotionServerController::fetchGroup() {
  const std::string& package = engine().app().identifier();
  const std::string groupAddress = baseURL + controllerName + package;
  const std::string switchAddress = baseURL + controllerName2 + package;
  // One after the other: the switch is only asked once the group has answered.
  eng::WebRequestPtr groupRequest = eng::WebRequest::get(groupAddress);
  co_await eng::waitForRequest(groupRequest);
  eng::WebRequestPtr switchRequest = eng::WebRequest::get(switchAddress);
  co_await eng::waitForRequest(switchRequest);

  if (groupRequest->result() != eng::WebResult::Success) {
    ZKLogsManager::DebugLogError(*this, groupRequest->error());
    co_return;
  }
  group = groupRequest->text();
  // A failed switch request counts as switched off, whatever its error page says.
  IsEnabled = switchRequest->result() == eng::WebResult::Success ? switchRequest->text() : std::string();
  if (group.find("Group") == std::string::npos) {
    ZKLogsManager::DebugLogError(*this, "Package name missmatch");
    co_return;
  }
  if (IsEnabled != "1") {
    ZKLogsManager::DebugLog(*this, "Cross Promotion Is Disabled From Server Side");
    co_return;
  }
  startCoroutine(fetchCatalogue());
}

eng::Task CrossPromotionServerController::fetchCatalogue() {
  eng::WebRequestPtr request = eng::WebRequest::get(baseURL + packagesURL + "?random=" + randomQueryValue());
  co_await eng::waitForRequest(request);
  if (request->result() != eng::WebResult::Success) {
    engine().log().info(request->error());
    co_return;
  }
  std::vector<std::string> skipped;
  std::optional<std::vector<std::string>> listed = readCatalogue(request->text(), group, skipped);
  if (!listed) co_return;
  std::vector<std::string> packages = std::move(*listed);
  for (const std::string& entry : skipped)
    ZKLogsManager::DebugLog(*this, "Skipping catalogue entry that is not a package name: " + entry);
  startCoroutine(fetchPictures(PictureKind::Icons, packages));
  startCoroutine(fetchPictures(PictureKind::Interstitials, packages));
  startCoroutine(fetchPictures(PictureKind::Banners, std::move(packages)));
}

eng::Task CrossPromotionServerController::fetchPictures(PictureKind kind, std::vector<std::string> packages) {
  struct KindSetting {
    const std::string* folder;
    const std::string* extension;
    const char* startMessage;
    const char* errorPrefix;
    OnCrossPromoIconLoaded* event;
  };
  const KindSetting k = [&]() -> KindSetting {
    switch (kind) {
      case PictureKind::Icons:
        return {&iconsURL, &iconsExtention, "icon Loading start For Package .... ", "Load Cross Promo Icon Error: ",
                &_onCrossPromoIconLoaded};
      case PictureKind::Interstitials:
        return {&InterStitialURL, &InterStitialExtention, "interstitial Loading start For Package .... ",
                "LoadInterstitials: ", &_onInterstitialLoaded};
      case PictureKind::Banners:
        break;
    }
    return {&BannerURL, &BannerExtention, "Banner Loading start For Package .... ",
            "Load Cross Promo Banner Error: ", &_onCrossPromoBannerLoaded};
  }();

  std::vector<AppDetails> list;
  const std::string& ownPackage = engine().app().identifier();
  for (const std::string& package : packages) {
    if (package == ownPackage) continue;
    ZKLogsManager::DebugLog(*this, k.startMessage + package);
    eng::WebRequestPtr request =
        eng::WebRequest::getTexture(baseURL + *k.folder + package + *k.extension + "?random=" + randomQueryValue());
    // Most of these pictures wait the whole session for a place to show, or never get one.
    request->setKeepsPictureCompressed(true);
    co_await eng::waitForRequest(request);
    if (request->isNetworkError() || request->isHttpError()) {
      ZKLogsManager::DebugLog(*this, k.errorPrefix + request->error());
      continue;
    }
    // An answer that does not decode still promotes the game, on a blank picture.
    texture = request->texture();
    if (!texture) texture = eng::makeSolidTexture(kUndecodedPictureSide, kUndecodedPictureSide, 128, 128, 128);
    list.emplace_back(storeBaseURL + package, texture, package);
  }
  if (!list.empty()) k.event->raise(std::move(list));
}
