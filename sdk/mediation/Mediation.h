#pragma once
// The ad-mediation SDK stand-in: initialisation with a privacy-consent step,
// interstitial and rewarded ads by placement, banner views and their
// notifications. Ads are test creatives drawn by the interface layer; whether a
// request fills follows the settings (see MediationSettings.h). Everything runs
// on the main thread: notifications are queued and delivered when the next frame
// starts, and every waiting time is real time, so ads load and count down while
// the game's time scale is 0. Every operation is traced as "ad" with an "op".
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "sdk/mediation/AdError.h"
#include "sdk/mediation/BannerView.h"
#include "sdk/mediation/MediationSettings.h"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace sdk::mediation {

class TestCreatives;

/// Build configuration handed to the SDK before it initialises.
struct SdkConfiguration {
  /// The SDK asks the user for privacy consent by itself, once, and remembers the answer.
  bool userPrivacyDialog = false;
};

class Mediation : public eng::System {
 public:
  /// Name of the SDK's own state file in the application's data folder.
  static constexpr const char* kStateFileName = "mediation-sdk.json";

  enum class State { NotInitialized, AwaitingConsent, Initializing, Ready, Failed };
  enum class Consent { Unknown, Accepted, Refused };

  Mediation(eng::Engine& engine, MediationSettings settings);
  ~Mediation() override;

  /// The engine's SDK, or nullptr when none was installed.
  static Mediation* find(eng::Engine& engine);
  /// The engine's SDK, installed with the settings of defaultMediationSettingsPath() when absent
  /// (a damaged file logs one error and runs on defaults). Call outside of system callbacks.
  static Mediation& install(eng::Engine& engine);

  // ---- initialisation
  /// Raised once when initialisation ends: success, and an error that always prints.
  eng::EventList<bool, const AdError&> onSdkInitialized;
  void setConfiguration(const SdkConfiguration& configuration) { configuration_ = configuration; }
  /// Starts initialisation in the background; later calls change nothing.
  void initialize();
  State state() const { return state_; }
  /// The answer in force: stored, pre-answered by the settings, or Unknown.
  Consent consent() const { return consent_; }
  /// Whether served ads are personalised (consent given).
  bool personalised() const { return consent_ == Consent::Accepted; }
  /// Answers the consent dialog as its buttons do; false when no dialog is up.
  bool answerConsent(bool accept);

  // ---- interstitials
  eng::EventList<> onInterstitialOpened;
  eng::EventList<> onInterstitialClosed;
  eng::EventList<const AdError&> onInterstitialError;
  /// An interstitial is cached, nothing full-screen is up, and neither pacing nor the session's
  /// opening delay holds it back (see MediationSettings). A "no" because of those is traced.
  bool isInterstitialReady() const;
  /// Real seconds until pacing or the session's opening delay lets an interstitial show (0: now).
  double interstitialCappedFor() const;
  /// Shows the cached interstitial; without one, reports an error through onInterstitialError.
  void showInterstitial(const std::string& placement);

  // ---- rewarded ads
  eng::EventList<> onRewardedOpened;
  eng::EventList<> onRewardedClosed;
  /// The user watched the rewarded ad to its end.
  eng::EventList<> onRewardedReceivedReward;
  eng::EventList<const AdError&> onRewardedError;
  bool isRewardedReady() const;
  void showRewarded(const std::string& placement);

  /// Closes the full-screen ad that is up as its close control does; false when none is up.
  bool closeFullScreenAd();
  bool fullScreenAdShowing() const;

  // ---- banners
  /// A new banner view; nothing is fetched before its load().
  eng::Ref<BannerView> createBanner(BannerSize size, uint32_t positionFlags);
  size_t bannerCount() const { return banners_.size(); }

  const MediationSettings& settings() const { return settings_; }

  void beginFrame() override;

 private:
  friend class BannerView;
  friend class TestCreatives;
  enum class Slot { Idle, Loading, Ready, Showing };
  struct AdSlot {
    Slot state = Slot::Idle;
    /// Real time at which a load ends, or an unfilled slot asks again.
    double until = 0;
    bool retryPending = false;
  };
  struct FullScreen {
    bool rewarded = false;
    std::string placement;
    double shownAt = 0;
    bool earned = false;
    bool closeShown = false;
  };

  double now() const;
  void post(std::function<void()> notification);
  void trace(const char* op, const std::string& placement = {});
  bool drawFill();
  void startInitialization();
  void finishInitialization();
  void loadSlot(AdSlot& slot, bool rewarded);
  void advanceSlot(AdSlot& slot, bool rewarded, double t);
  void advanceFullScreen(double t);
  void advanceBanners(double t);
  void showFullScreen(bool rewarded, const std::string& placement);
  void readStoredConsent();
  void storeConsent();
  void setConsent(Consent c, const char* source);

  // Called by BannerView.
  void bannerLoad(BannerView& view);
  void bannerVisibilityChanged(BannerView& view, const char* op);
  void bannerDestroy(BannerView& view);
  void bannerTapped(uint32_t id);

  eng::Engine& engine_;
  MediationSettings settings_;
  SdkConfiguration configuration_;
  std::mt19937 fill_;
  State state_ = State::NotInitialized;
  Consent consent_ = Consent::Unknown;
  double initAt_ = 0;
  /// Real time initialise() was called (the session's start) and the last interstitial opened.
  double sessionAt_ = 0, lastInterstitialAt_ = -1;
  AdSlot interstitial_, rewarded_;
  std::unique_ptr<FullScreen> fullScreen_;
  std::vector<std::unique_ptr<BannerView>> banners_;
  /// Views destroyed during this frame; freed when the next frame starts, so a handler may
  /// destroy the view whose notification it is handling.
  std::vector<std::unique_ptr<BannerView>> graveyard_;
  struct PendingLoad {
    uint32_t id;
    double until;
  };
  std::vector<PendingLoad> bannerLoads_;
  uint32_t nextBannerId_ = 1;
  std::vector<std::function<void()>> queue_;
  std::unique_ptr<TestCreatives> creatives_;
};

const char* stateText(Mediation::State state);

}  // namespace sdk::mediation
