/*
 * Puts one promoted game at a time on a full-screen panel. The catalogue client's event delivers
 * the list, which is stored and sets how many showings are allowed, and one entry is prepared
 * ahead of time. Showing only reveals that entry; closing counts the showing and prepares the
 * next. The close control, the back button and an install tap all end in hideInterstitial, so each
 * of them is counted.
 */
#include "game/services/crosspromo/CrossPromoInterstitial.h"

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/crosspromo/CrossPromotionServerController.h"
#include "game/services/crosspromo/PromoRotation.h"

CrossPromoInterstitial* CrossPromoInterstitial::Instance() { return eng::lookupSingleInstance(_instance); }

void CrossPromoInterstitial::awake() { eng::claimSingleInstance(_instance, *this); }

void CrossPromoInterstitial::start() {
  _crossPromoAppsData.clear();
  if (auto* b = _installButton.get()) b->onClick.add(this, &CrossPromoInterstitial::OnClick);
  CrossPromotionServerController::_onInterstitialLoaded.add(this, &CrossPromoInterstitial::onInterstitialLoaded);
  subscribed_ = true;
}

void CrossPromoInterstitial::update() {
  eng::Object* panel = _interstitialPanel.get();
  // The panel is checked first, so a Cancel press is taken only while the interstitial is up.
  if (panel && panel->activeSelf() && engine().input().takeOverlayButton("Cancel")) hideInterstitial();
}

// Releases the hold when the component is disabled without hideInterstitial having run.
void CrossPromoInterstitial::onDisable() { engine().holdOverlay(this, false); }

void CrossPromoInterstitial::onDestroy() {
  // Only start sets the flag, so a copy destroyed before it started has nothing to remove.
  if (subscribed_)
    CrossPromotionServerController::_onInterstitialLoaded.remove(this, &CrossPromoInterstitial::onInterstitialLoaded);
  subscribed_ = false;
}

void CrossPromoInterstitial::onInterstitialLoaded(std::vector<AppDetails> list) {
  ZKLogsManager::DebugLog(*this, "CrossPromotionServerController__onInterstitialLoaded()");
  if (list.empty()) return;  // nothing to prepare; the client never sends one
  _onAdLoaded.raise("Interstitial");
  _isLoaded = true;
  _crossPromoAppsData = std::move(list);
  // imprCount carries on, so a run that used up its showings gets one more per game listed again.
  maxCount = kCrossPromoShowingsPerGame * int(_crossPromoAppsData.size());
  prepareCurrent();
}

void CrossPromoInterstitial::prepareCurrent() {
  if (_crossPromoAppsData.empty()) return;
  showPromoEntry(_crossPromoAppsData, currentIndex, _adImage.get(), currentURL, currentPackage);
}

void CrossPromoInterstitial::showInterstitial() {
  if (!_isLoaded) return;
  _onAdOpening.raise("video");
  if (auto* p = _interstitialPanel.get()) p->setActive(true);
  engine().holdOverlay(this, true);
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent("cp_inter_Impr_" + currentPackage);
}

void CrossPromoInterstitial::hideInterstitial() {
  _onAdClosed.raise("video");
  if (auto* p = _interstitialPanel.get()) p->setActive(false);
  engine().holdOverlay(this, false);
  // With two games maxCount is 6: the sixth close clears _isLoaded, and showInterstitial then
  // returns at once.
  if (++imprCount >= maxCount) _isLoaded = false;
  if (!_crossPromoAppsData.empty()) {
    advancePromoIndex(currentIndex, _crossPromoAppsData.size());
    prepareCurrent();
  }
}

void CrossPromoInterstitial::OnClick() {
  // The report and the link come before hideInterstitial, which replaces currentPackage and
  // currentURL with the next entry's.
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent("cp_inter_clk_" + currentPackage);
  engine().app().openWebPage(currentURL);
  hideInterstitial();
}
