/*
 * Passes the screens' ad requests to the mediation SDK and brings its events back as log lines and
 * the reward callback. The first run initialises the SDK, and only a successful result creates the
 * two banners and subscribes to interstitial and rewarded events; until then banner calls find no
 * view and return. Two flags govern the standard banner: the last show or hide request that found
 * a view, and whether the house interstitial is up. Keeping them apart lets the house interstitial
 * cover the banner without losing what the screen asked for.
 */
#include "game/services/ads/ZKAdsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "game/services/crosspromo/CrossPromoInterstitial.h"
#include "sdk/mediation/Mediation.h"

using sdk::mediation::AdError;
using sdk::mediation::BannerSize;
using sdk::mediation::BannerView;
using sdk::mediation::Mediation;

namespace {

const char* trueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

// Marks persistence on each successful lookup as well as in awake(), so a manager found before its
// awake() has run also survives scene loads.
ZKAdsManager* ZKAdsManager::Instance() {
  ZKAdsManager* m = eng::lookupSingleInstance(_instance);
  if (m) m->object().markPersistent();
  return m;
}

// ---- lifecycle

void ZKAdsManager::awake() {
  // The test reads the static flag, not _instance, and nothing in this class clears it: it stands
  // for the whole run, not for one object.
  if (isFromAwake) {
    // The scene that holds the manager was loaded again: the first one stays in charge.
    engine().destroy(object());
    // Leaving here keeps _instance on the first manager.
    return;
  }
  _instance = this;
  object().markPersistent();
  isFromAwake = true;
}

void ZKAdsManager::onEnable() {
  // These events are static and not tied to this component's lifetime, so each add here has its
  // matching remove in onDisable().
  CrossPromoInterstitial::_onAdOpening.add(this, &ZKAdsManager::CrossPromoInterstitial__onAdOpening);
  CrossPromoInterstitial::_onAdClosed.add(this, &ZKAdsManager::CrossPromoInterstitial__onAdClosed);
}

void ZKAdsManager::start() {
  Mediation& sdk = Mediation::install(engine());
  sdk_ = &sdk;
  // Subscribed before initialize(), so a result reported during that call is still received.
  sdk.onSdkInitialized.add(this, &ZKAdsManager::OnSdkInitializedEvent);
  sdk::mediation::SdkConfiguration configuration;
  configuration.userPrivacyDialog = true;
  sdk.setConfiguration(configuration);
  sdk.initialize();
  // Applies to the whole application, not just to ads.
  engine().app().setTargetFrameRate(60);
}

void ZKAdsManager::onDisable() {
  // Only the standard banner has handlers to take off; the medium rectangle is created without
  // any.
  if (BannerView* v = bannerAdView.get()) removeBannerHandlers(*v);
  // sdk_ is still null when the component is disabled before its first run.
  if (sdk_) {
    sdk_->onInterstitialOpened.remove(this, &ZKAdsManager::OnInterstitialAdOpenedEvent);
    sdk_->onInterstitialClosed.remove(this, &ZKAdsManager::OnInterstitialAdClosedEvent);
    sdk_->onInterstitialError.remove(this, &ZKAdsManager::OnInterstitialAdErorEvent);
    sdk_->onRewardedOpened.remove(this, &ZKAdsManager::OnRewardedAdOpenedEvent);
    sdk_->onRewardedClosed.remove(this, &ZKAdsManager::OnRewardedAdClosedEvent);
    sdk_->onRewardedReceivedReward.remove(this, &ZKAdsManager::OnAdReceivedRewardEvent);
    sdk_->onRewardedError.remove(this, &ZKAdsManager::OnRewardedAdErorEvent);
  }
  CrossPromoInterstitial::_onAdOpening.remove(this, &ZKAdsManager::CrossPromoInterstitial__onAdOpening);
  CrossPromoInterstitial::_onAdClosed.remove(this, &ZKAdsManager::CrossPromoInterstitial__onAdClosed);
}

void ZKAdsManager::onApplicationPause(bool paused) {
  engine().log().info(std::string("ZKAdsManager: OnApplicationPause: ") + trueFalse(paused));
}

// ---- SDK start-up

void ZKAdsManager::OnSdkInitializedEvent(bool success, const AdError& error) {
  // Logged before the success test, so a failed start-up leaves its error text in the log too.
  engine().log().info(std::string("[Mediation] OnSdkInitializedEvent, success:") + trueFalse(success) +
                      ", error: " + error.text());
  if (!success) return;  // no retry in this run: the house interstitial still serves
  RequestBanner();
  RequestIABMediumRectangleBanner();
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

void ZKAdsManager::RequestBanner() {
  if (!sdk_) return;
  // The old view goes first, so a repeated request does not leave two standard banners behind.
  if (BannerView* old = bannerAdView.get()) old->destroy();
  bannerAdView = useSmartBanner ? sdk_->createBanner(BannerSize::Smart, sdk::mediation::kBannerTop)
                                : sdk_->createBanner(BannerSize::Standard,
                                                     sdk::mediation::kBannerTop | sdk::mediation::kBannerHorizontalCenter);
  BannerView& v = *bannerAdView;
  // Handlers are attached before load(), so even an immediate result reaches them.
  v.onLoaded.add(this, &ZKAdsManager::OnBannerAdLoadedEvent);
  v.onFailedToLoad.add(this, &ZKAdsManager::OnBannerAdFailedToLoadEvent);
  v.onOpened.add(this, &ZKAdsManager::OnBannerAdOpenedEvent);
  v.onFailedToOpen.add(this, &ZKAdsManager::OnBannerAdFailedToOpenEvent);
  v.onClosed.add(this, &ZKAdsManager::OnBannerAdClosedEvent);
  v.load();
}

void ZKAdsManager::RequestIABMediumRectangleBanner() {
  if (!sdk_) return;
  if (BannerView* old = iABMediumRectangleBannerAdView.get()) old->destroy();
  iABMediumRectangleBannerAdView = sdk_->createBanner(BannerSize::IabMediumRectangle, sdk::mediation::kBannerLeft);
  // Hidden before it can load, so it never flashes up before ShowRectBanner.
  iABMediumRectangleBannerAdView->load();
  iABMediumRectangleBannerAdView->hide();
}

// Uses sdk_ untested: start() sets it before subscribing to the event that leads here.
void ZKAdsManager::InitializeInterstitialAds() {
  sdk_->onInterstitialOpened.add(this, &ZKAdsManager::OnInterstitialAdOpenedEvent);
  sdk_->onInterstitialClosed.add(this, &ZKAdsManager::OnInterstitialAdClosedEvent);
  sdk_->onInterstitialError.add(this, &ZKAdsManager::OnInterstitialAdErorEvent);
}

void ZKAdsManager::InitializeRewardedAds() {
  sdk_->onRewardedOpened.add(this, &ZKAdsManager::OnRewardedAdOpenedEvent);
  sdk_->onRewardedClosed.add(this, &ZKAdsManager::OnRewardedAdClosedEvent);
  sdk_->onRewardedReceivedReward.add(this, &ZKAdsManager::OnAdReceivedRewardEvent);
  sdk_->onRewardedError.add(this, &ZKAdsManager::OnRewardedAdErorEvent);
}

// Mirrors the handlers added in RequestBanner(); one added there needs its removal here.
void ZKAdsManager::removeBannerHandlers(BannerView& v) {
  v.onLoaded.remove(this, &ZKAdsManager::OnBannerAdLoadedEvent);
  v.onFailedToLoad.remove(this, &ZKAdsManager::OnBannerAdFailedToLoadEvent);
  v.onOpened.remove(this, &ZKAdsManager::OnBannerAdOpenedEvent);
  v.onFailedToOpen.remove(this, &ZKAdsManager::OnBannerAdFailedToOpenEvent);
  v.onClosed.remove(this, &ZKAdsManager::OnBannerAdClosedEvent);
}

// ---- standard banner

BannerView* ZKAdsManager::standardBanner() const { return bannerAdView.get(); }
BannerView* ZKAdsManager::mediumRectangle() const { return iABMediumRectangleBannerAdView.get(); }

void ZKAdsManager::showBanner() {
  // Traced before anything can stop it: which screen asked is what a run needs to show.
  engine().trace().emit("ad", {{"op", "request_banner_show"}});
  BannerView* v = bannerAdView.get();
  // A request made before the banner exists is traced but not remembered: the flag below stays as
  // it was.
  if (!v) return;
  // Cleared even while the house interstitial is up, because its close handler reads this flag to
  // decide whether to show the banner.
  _isDevBannerHide = false;
  // While the house interstitial is up the banner waits; its close shows the banner.
  if (!crossPromoInterstitialEnabled) v->show();
}

void ZKAdsManager::hideBanner() {
  engine().trace().emit("ad", {{"op", "request_banner_hide"}});
  BannerView* v = bannerAdView.get();
  if (!v) return;
  // Also covers a hide made under the house interstitial: with the flag set, closing that
  // interstitial leaves the banner hidden.
  _isDevBannerHide = true;
  v->hide();
}

void ZKAdsManager::destroyBanner() {
  if (BannerView* v = bannerAdView.get()) v->destroy();
  // With the reference empty, later show and hide requests stop at their null test.
  bannerAdView.reset();
}

void ZKAdsManager::CrossPromoInterstitial__onAdOpening(std::string /*type*/) {
  // Hides the view without touching _isDevBannerHide, so the screen's wish is still known at
  // closing.
  if (!_isDevBannerHide)
    if (BannerView* v = bannerAdView.get()) v->hide();
  // Set whether or not a banner was hidden, so a showBanner() call made meanwhile waits.
  crossPromoInterstitialEnabled = true;
}

void ZKAdsManager::CrossPromoInterstitial__onAdClosed(std::string /*type*/) {
  // If the screen called showBanner(), the house interstitial opened and closed, the flag is still
  // false and the banner returns; after hideBanner() it is true and nothing is shown.
  if (!_isDevBannerHide)
    if (BannerView* v = bannerAdView.get()) v->show();
  crossPromoInterstitialEnabled = false;
}

// ---- medium rectangle

void ZKAdsManager::ShowRectBanner() {
  // Neither banner flag is read or changed here: the house interstitial does not hold the
  // rectangle back.
  if (BannerView* v = iABMediumRectangleBannerAdView.get()) v->show();
}

void ZKAdsManager::HideRectBanner() {
  if (BannerView* v = iABMediumRectangleBannerAdView.get()) v->hide();
}

void ZKAdsManager::DestroyRectBanner() {
  if (BannerView* v = iABMediumRectangleBannerAdView.get()) v->destroy();
  iABMediumRectangleBannerAdView.reset();
}

// ---- interstitials

void ZKAdsManager::ShowInterstitial(PlaceholderName placeholderName) {
  engine().log().info("[Mediation] Interstitial ad requested");
  // Traced before the readiness test, so requests that end with nothing shown are recorded too.
  engine().trace().emit("ad", {{"op", "request_interstitial"}, {"placement", placeholderNameText(placeholderName)}});
  if (sdk_ && sdk_->isInterstitialReady()) {
    sdk_->showInterstitial(placeholderNameText(placeholderName));
    return;
  }
  engine().log().info("[Mediation] Interstitial ad has not been cached.");
  // Reached when the SDK has nothing ready or start() has not run; if the house interstitial is
  // absent or not loaded, the request ends without an ad.
  if (CrossPromoInterstitial* house = CrossPromoInterstitial::Instance(); house && house->_isLoaded)
    house->showInterstitial();
}

// ---- rewarded ads

bool ZKAdsManager::HasRewardedVideo() { return sdk_ && sdk_->isRewardedReady(); }

void ZKAdsManager::ShowRewardedVideo(PlaceholderName rewardedVideoPlacement, OnRewardedComplete rewardedcallback) {
  if (HasRewardedVideo()) {
    // Stored before showRewarded(), so a reward reported during that call finds it. A request with
    // no ad ready leaves the earlier callback in place.
    tmpOnRewardedComplete = std::move(rewardedcallback);
    sdk_->showRewarded(placeholderNameText(rewardedVideoPlacement));
    return;
  }
  engine().log().info("[Mediation] Reward video ad has not been cached.");
  // The placement name follows directly, as in "Rewarded_Video_Not_Available_OnLvlRetryRewarded".
  engine().log().info("Rewarded_Video_Not_Available_On" + placeholderNameText(rewardedVideoPlacement));
}

// The only place the stored callback is called; an empty one is skipped and the reward is still
// logged.
void ZKAdsManager::OnAdReceivedRewardEvent() {
  // Copied first: the callback may show another rewarded ad and replace the stored one.
  if (OnRewardedComplete cb = tmpOnRewardedComplete) cb("incentivized_result_complete", "ZK_rewardedReceiveReward");
  engine().log().info("[Mediation] Rewarded ad received reward");
}

// ---- log-only notifications

void ZKAdsManager::OnBannerAdLoadedEvent(BannerView&) { engine().log().info("[Mediation] OnBannerAdLoadedEvent event received"); }

// Starts no new load and leaves the view and both flags alone.
void ZKAdsManager::OnBannerAdFailedToLoadEvent(BannerView&, const AdError& error) {
  engine().log().info("[Mediation] OnBannerAdFailedToLoadEvent event received with error: " + error.text());
}

void ZKAdsManager::OnBannerAdOpenedEvent(BannerView&) { engine().log().info("[Mediation] OnBannerAdOpenedEvent event received"); }

void ZKAdsManager::OnBannerAdFailedToOpenEvent(BannerView&, const AdError& error) {
  engine().log().info("[Mediation] OnBannerAdFailedToOpenEvent event received with error: " + error.text());
}

void ZKAdsManager::OnBannerAdClosedEvent(BannerView&) { engine().log().info("[Mediation] OnBannerAdClosedEvent event received"); }

void ZKAdsManager::OnInterstitialAdOpenedEvent() { engine().log().info("[Mediation] Interstitial ad opened"); }

void ZKAdsManager::OnInterstitialAdClosedEvent() { engine().log().info("[Mediation] Interstitial ad closed"); }

// Does not bring up the house interstitial: that choice is made in ShowInterstitial(), before the
// SDK shows anything.
void ZKAdsManager::OnInterstitialAdErorEvent(const AdError& error) {
  engine().log().info("[Mediation] Interstitial ad error - " + error.text());
}

void ZKAdsManager::OnRewardedAdOpenedEvent() { engine().log().info("[Mediation] Rewarded ad opened"); }

// Closing says nothing about a reward, so an ad closed without one gets a log line and no
// callback.
void ZKAdsManager::OnRewardedAdClosedEvent() { engine().log().info("[Mediation] Rewarded ad closed"); }

void ZKAdsManager::OnRewardedAdErorEvent(const AdError& error) {
  engine().log().info("[Mediation] Rewarded ad error - " + error.text());
}
