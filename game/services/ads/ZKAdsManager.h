#pragma once
// Banners, interstitials and rewarded ads over the mediation SDK, with the
// house interstitial as fallback. Screens test Instance() for null first.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/services/ads/PlaceholderName.h"

class ZKAdsManager : public eng::Component {
 public:
  using OnRewardedComplete = std::function<void(const std::string& adState, const std::string& adTag)>;

  static ZKAdsManager* Instance();

  void showBanner();
  void hideBanner();
  void destroyBanner();
  void ShowRectBanner();
  void HideRectBanner();
  void DestroyRectBanner();
  void ShowInterstitial(PlaceholderName placeholderName);
  void ShowRewardedVideo(PlaceholderName rewardedVideoPlacement, OnRewardedComplete rewardedcallback);

  bool useSmartBanner = false;

  static inline eng::Ref<ZKAdsManager> _instance;
  static inline bool isFromAwake = false;
};
