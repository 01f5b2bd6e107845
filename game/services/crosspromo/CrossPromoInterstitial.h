#pragma once
// The house interstitial: a full-screen picture of one of the publisher's games with an
// install button. The ads manager shows it when the mediation SDK has no interstitial ready.
// Each game of the list is offered three times per run. While it is up it has the
// player: every input goes to it and the game's sound waits (Engine::holdOverlay).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/ui/Widgets.h"
#include "game/services/crosspromo/AppDetails.h"

/// Showings each game of the list gets per run before the interstitial stops offering itself.
inline constexpr int kCrossPromoShowingsPerGame = 3;

class CrossPromoInterstitial : public eng::Component {
 public:
  /// The shared interstitial, or null.
  static CrossPromoInterstitial* Instance();

  /// Shows the prepared game when loaded; raises _onAdOpening and reports the impression.
  void showInterstitial();
  /// Closes the interstitial and prepares the next game; for the panel's close control.
  void hideInterstitial();
  /// The install button's listener: reports the tap, opens the store page, then closes.
  void OnClick();

  /// The full-screen panel; active while the interstitial is on screen.
  eng::Ref<eng::Object> _interstitialPanel;
  /// Tap target that opens the store page.
  eng::Ref<eng::UiButton> _installButton;
  /// Shows the prepared game's interstitial picture.
  eng::Ref<eng::UiImage> _adImage;
  /// The interstitial list last received.
  std::vector<AppDetails> _crossPromoAppsData;
  /// True while there is something to show.
  bool _isLoaded = false;
  /// Entry prepared for the next showing.
  int currentIndex = 0;
  /// Store page and package name of the prepared entry.
  std::string currentURL, currentPackage;
  /// Showings closed so far in this run.
  int imprCount = 0;
  /// kCrossPromoShowingsPerGame times the length of the last list received.
  int maxCount = 0;

  /// "Interstitial", when a list arrives.
  static inline eng::EventList<std::string> _onAdLoaded;
  /// "video", when the interstitial is about to show.
  static inline eng::EventList<std::string> _onAdOpening;
  /// "video", when the interstitial has been closed.
  static inline eng::EventList<std::string> _onAdClosed;

  static inline eng::Ref<CrossPromoInterstitial> _instance;

  void awake() override;
  void start() override;
  void onDestroy() override;
  /// Back (Escape) while it is up closes it, as its close control does.
  void update() override;
  void onDisable() override;

 private:
  void onInterstitialLoaded(std::vector<AppDetails> list);
  /// Shows the entry at currentIndex (wrapping to 0 past the end) and takes its link.
  void prepareCurrent();
  bool subscribed_ = false;
};
