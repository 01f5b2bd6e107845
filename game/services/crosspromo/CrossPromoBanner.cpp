/*
 * Cycles a button through the received banner pictures and opens the shown game's page on a tap.
 * The list that arrives with the banner event starts a rotation, and each step sets the picture
 * together with the currentURL and currentPackage that OnClick reads. The panel is visible when
 * two independent conditions hold, in either order: a list has activated it, and
 * ShowCrossPromoBanner has set its scale to 1.
 */
#include "game/services/crosspromo/CrossPromoBanner.h"

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "engine/ui/RectTransform.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/crosspromo/CrossPromotionServerController.h"
#include "game/services/crosspromo/PromoRotation.h"

CrossPromoBanner* CrossPromoBanner::Instance() { return eng::lookupSingleInstance(_instance); }

void CrossPromoBanner::awake() { eng::claimSingleInstance(_instance, *this); }

void CrossPromoBanner::start() {
  if (auto* b = _crossPromoBtn.get()) b->onClick.add(this, &CrossPromoBanner::OnClick);
  setPanelScale(0);
  if (auto* p = _CrossPromoPannel.get()) p->setActive(false);
  if (auto* img = buttonImage()) img->setEnabled(false);
  CrossPromotionServerController::_onCrossPromoBannerLoaded.add(this, &CrossPromoBanner::onCrossPromoBannerLoaded);
  subscribed_ = true;
}

void CrossPromoBanner::onDestroy() {
  // When start has not run there is nothing to remove. After it has, the static event would
  // otherwise keep a listener for a destroyed component.
  if (subscribed_)
    CrossPromotionServerController::_onCrossPromoBannerLoaded.remove(this, &CrossPromoBanner::onCrossPromoBannerLoaded);
  subscribed_ = false;
}

void CrossPromoBanner::ShowCrossPromoBanner() { setPanelScale(1); }

void CrossPromoBanner::HideCrossPromoBanner() { setPanelScale(0); }

void CrossPromoBanner::OnClick() {
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent("cp_banner_clk_" + currentPackage);
  engine().app().openWebPage(currentURL);
}

void CrossPromoBanner::onCrossPromoBannerLoaded(std::vector<AppDetails> list) {
  ZKLogsManager::DebugLog(*this, "onCrossPromoBannerLoaded");
  if (list.empty()) return;
  startCoroutine(rotate(std::move(list)));
}

// Takes the list by value because the coroutine must own it across the waits. The loop has no exit
// of its own, and a later list starts another one that moves the same currentIndex.
eng::Task CrossPromoBanner::rotate(std::vector<AppDetails> list) {
  for (;;) {
    if (auto* p = _CrossPromoPannel.get()) p->setActive(true);
    if (auto* img = buttonImage()) img->setEnabled(true);
    showPromoEntry(list, currentIndex, buttonImage(), currentURL, currentPackage);
    // Moved on before the wait, so currentIndex names the next entry while currentURL still
    // belongs to the shown one.
    advancePromoIndex(currentIndex, list.size());
    co_await eng::WaitForSecondsRealtime(kCrossPromoRotationSeconds);
  }
}

eng::UiImage* CrossPromoBanner::buttonImage() const {
  auto* b = _crossPromoBtn.get();
  return b ? b->object().getComponent<eng::UiImage>() : nullptr;
}

void CrossPromoBanner::setPanelScale(float s) {
  if (auto* p = _CrossPromoPannel.get())
    if (auto* rt = p->getComponent<eng::RectTransform>()) rt->scale = {s, s};
}
