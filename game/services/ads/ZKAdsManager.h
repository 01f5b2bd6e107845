#pragma once
// Banners, interstitials and rewarded ads over the mediation SDK, with the
// house interstitial as fallback. Screens test Instance() for null first.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/services/ads/PlaceholderName.h"

namespace sdk::mediation {
class Mediation;
class BannerView;
struct AdError;
}  // namespace sdk::mediation

class ZKAdsManager : public eng::Component {
 public:
  /// Called when a rewarded ad has been watched to its end, with "incentivized_result_complete"
  /// and "ZK_rewardedReceiveReward"; a caller grants its reward on that adState.
  using OnRewardedComplete = std::function<void(const std::string& adState, const std::string& adTag)>;

  /// The single manager, looked up among the loaded scenes on first use (and then kept alive
  /// across scene loads); null when there is none.
  static ZKAdsManager* Instance();

  /// Asks for the standard banner to be visible; it stays hidden while the house interstitial
  /// is up and shows when that closes. Does nothing before the banner exists.
  void showBanner();
  /// Asks for the standard banner to be hidden. Does nothing before the banner exists.
  void hideBanner();
  /// Destroys the standard banner for the rest of the run.
  void destroyBanner();
  /// Shows, hides or destroys the medium rectangle (300 x 250), which loads hidden.
  void ShowRectBanner();
  void HideRectBanner();
  void DestroyRectBanner();
  /// Shows an SDK interstitial at this placement when one is ready, else the house interstitial
  /// when it has loaded. Never capped; returns at once.
  void ShowInterstitial(PlaceholderName placeholderName);
  /// Shows a rewarded ad at this placement when one is ready; `rewardedcallback` replaces the
  /// stored callback then and is called only when the reward is earned.
  void ShowRewardedVideo(PlaceholderName rewardedVideoPlacement, OnRewardedComplete rewardedcallback);

  /// Authoring value: the standard banner spans the screen width.
  bool useSmartBanner = false;

  static inline eng::Ref<ZKAdsManager> _instance;
  /// Set once the run's first manager was created; later ones destroy themselves.
  static inline bool isFromAwake = false;

  void awake() override;
  void onEnable() override;
  void start() override;
  void onDisable() override;
  void onApplicationPause(bool paused) override;

  // Read-only views of the state, for the screens' tests and the demonstration scene.
  bool isDevBannerHide() const { return _isDevBannerHide; }
  bool isCrossPromoInterstitialEnabled() const { return crossPromoInterstitialEnabled; }
  /// The standard banner and the medium rectangle, or null before they exist and once destroyed.
  sdk::mediation::BannerView* standardBanner() const;
  sdk::mediation::BannerView* mediumRectangle() const;

 private:
  void RequestBanner();
  void RequestIABMediumRectangleBanner();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  bool HasRewardedVideo();
  void removeBannerHandlers(sdk::mediation::BannerView& view);

  void OnSdkInitializedEvent(bool success, const sdk::mediation::AdError& error);
  void OnBannerAdLoadedEvent(sdk::mediation::BannerView& view);
  void OnBannerAdFailedToLoadEvent(sdk::mediation::BannerView& view, const sdk::mediation::AdError& error);
  void OnBannerAdOpenedEvent(sdk::mediation::BannerView& view);
  void OnBannerAdFailedToOpenEvent(sdk::mediation::BannerView& view, const sdk::mediation::AdError& error);
  void OnBannerAdClosedEvent(sdk::mediation::BannerView& view);
  void OnInterstitialAdOpenedEvent();
  void OnInterstitialAdClosedEvent();
  void OnInterstitialAdErorEvent(const sdk::mediation::AdError& error);
  void OnRewardedAdOpenedEvent();
  void OnRewardedAdClosedEvent();
  void OnAdReceivedRewardEvent();
  void OnRewardedAdErorEvent(const sdk::mediation::AdError& error);
  void CrossPromoInterstitial__onAdOpening(std::string type);
  void CrossPromoInterstitial__onAdClosed(std::string type);

  bool _isDevBannerHide = false;
  OnRewardedComplete tmpOnRewardedComplete;
  eng::Ref<sdk::mediation::BannerView> bannerAdView;
  eng::Ref<sdk::mediation::BannerView> iABMediumRectangleBannerAdView;
  bool crossPromoInterstitialEnabled = false;
  /// The SDK this manager initialised; set in the first run.
  sdk::mediation::Mediation* sdk_ = nullptr;
};
