#pragma once
// The stand-in's test ads and its consent dialog, drawn by the interface layer
// on persistent canvases above the game. Internal to the mediation stand-in.
//
// Objects a script can tap or check:
//   MediationBanners/MediationBanner<id>   one per loaded banner view, active while visible
//   MediationInterstitial                  the full-screen interstitial
//   MediationInterstitialClose             its close control, shown after the close delay
//   MediationRewarded                      the full-screen rewarded ad; "RewardCountdown" text
//   MediationRewardedClose                 its close control (closing early earns nothing)
//   MediationConsent                       the privacy-consent dialog
//   MediationConsentAccept, MediationConsentRefuse
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {
class Engine;
class Object;
class UiText;
}  // namespace eng

namespace sdk::mediation {

class Mediation;
class BannerView;

class TestCreatives {
 public:
  /// Sort orders: under the platform alert popup (1000), over every game canvas.
  static constexpr int kBannerSortOrder = 900;
  static constexpr int kFullScreenSortOrder = 950;
  static constexpr int kConsentSortOrder = 990;

  TestCreatives(eng::Engine& engine, Mediation& sdk) : engine_(engine), sdk_(sdk) {}
  ~TestCreatives();

  /// Creates, places and shows or hides the strip of `view`.
  void updateBanner(const BannerView& view, bool personalised);
  void removeBanner(uint32_t id);

  void showFullScreen(bool rewarded, const std::string& placement, bool personalised);
  void setCloseVisible(bool visible);
  void setCountdownText(const std::string& text);
  void removeFullScreen();

  void showConsent();
  void removeConsent();

 private:
  eng::Object& bannerCanvas();

  eng::Engine& engine_;
  Mediation& sdk_;
  eng::Ref<eng::Object> bannerCanvas_;
  struct Strip {
    uint32_t id;
    eng::Ref<eng::Object> object;
  };
  std::vector<Strip> strips_;
  eng::Ref<eng::Object> fullScreen_, close_;
  eng::Ref<eng::UiText> countdown_;
  eng::Ref<eng::Object> consent_;
};

}  // namespace sdk::mediation
