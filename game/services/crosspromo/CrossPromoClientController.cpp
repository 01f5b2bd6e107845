/*
 * Rotates a promotion icon through the received games and places it anew for each screen.
 * Visibility has three parts: the panel's scale, set by ShowIcons and HideIcons; its active state,
 * set by the rotation and the close button; and the button's image, enabled once a list arrives.
 * HideFlag links the close button to the rotation, which reads it before activating the panel.
 * Each step of the rotation keeps currentURL and currentPackage in line with the picture, and
 * OnClick relies on that.
 */
#include "game/services/crosspromo/CrossPromoClientController.h"

#include "engine/core/Engine.h"
#include "engine/core/SingleInstance.h"
#include "engine/ui/RectTransform.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "game/services/config/ZKLogsManager.h"
#include "game/services/crosspromo/CrossPromotionServerController.h"
#include "game/services/crosspromo/PromoRotation.h"

CrossPromoClientController* CrossPromoClientController::Instance() { return eng::lookupSingleInstance(_Instance); }

void CrossPromoClientController::awake() {
  if (!eng::claimSingleInstance(_Instance, *this)) return;
  HideFlag = false;
}

void CrossPromoClientController::start() {
  if (auto* b = _crossPromoBtn.get()) b->onClick.add(this, &CrossPromoClientController::OnClick);
  if (auto* rt = panelRect()) rt->scale = {0, 0};
  if (auto* p = _CrossPromoPannel.get()) p->setActive(false);
  // Nothing may show before a list arrives, not even an empty frame of the button.
  if (auto* img = buttonImage()) img->setEnabled(false);
  if (auto* badge = _Bagde.get()) badge->setEnabled(false);
  CrossPromotionServerController::_onCrossPromoIconLoaded.add(this, &CrossPromoClientController::onCrossPromoIconLoaded);
  subscribed_ = true;
}

void CrossPromoClientController::onDestroy() {
  if (subscribed_)
    CrossPromotionServerController::_onCrossPromoIconLoaded.remove(this,
                                                                   &CrossPromoClientController::onCrossPromoIconLoaded);
  subscribed_ = false;
}

void CrossPromoClientController::ShowIcons(ScreeName screen) {
  const auto index = static_cast<int32_t>(screen);
  // A negative value is ruled out before the conversion to size_t, where it would become huge.
  // With three placements, ItemSelection (3) fails 3 < 3 and the panel keeps its last placement,
  // but it is still scaled to 1 below.
  if (index >= 0 && index <= 3 && size_t(index) < _crossPromoModel.size()) {
    const CrossPromoModel& p = _crossPromoModel[size_t(index)];
    // buildIcon makes the close button a child of the panel, so turning it on here shows nothing
    // while the panel is inactive.
    if (auto* close = _hideButton.get()) close->setActive(p.hideButtonShowstatus == StatusOfCrossButtonShow::YES);
    if (auto* rt = panelRect()) {
      // SetAnchor leaves position and size as they are, so both are set from the same entry; the
      // position counts from the anchor just chosen.
      SetAnchor(*rt, p.anchorPreset, 0, 0);
      rt->anchoredPosition = {p.iconPosition.x, p.iconPosition.y};
      rt->sizeDelta = p.iconSize;
    }
  }
  if (auto* rt = panelRect()) rt->scale = {1, 1};
}

void CrossPromoClientController::HideIcons() {
  if (auto* rt = panelRect()) rt->scale = {0, 0};
}

void CrossPromoClientController::OnClick() {
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent("cp_icon_clk_" + currentPackage);
  engine().app().openWebPage(currentURL);
}

void CrossPromoClientController::HideBtnClick() {
  // Keeps the running rotation from activating the panel again at its next step.
  HideFlag = true;
  if (auto* p = _CrossPromoPannel.get()) p->setActive(false);
  if (auto* close = _hideButton.get()) close->setActive(false);
}

void CrossPromoClientController::ShowIconsAfterHiddenInterval() {
  HideFlag = false;
  if (auto* p = _CrossPromoPannel.get()) p->setActive(true);
  // Turned on whatever the current placement says; the next ShowIcons that finds an entry decides
  // it again.
  if (auto* close = _hideButton.get()) close->setActive(true);
}

void CrossPromoClientController::onCrossPromoIconLoaded(std::vector<AppDetails> list) {
  ZKLogsManager::DebugLog(*this, "onCrossPromoIconLoaded");
  if (list.empty()) return;  // the client never sends one; a rotation over nothing would index past the end
  startCoroutine(populateButtonData(std::move(list)));
}

eng::Task CrossPromoClientController::populateButtonData(std::vector<AppDetails> list) {
  for (;;) {
    if (auto* img = buttonImage()) img->setEnabled(true);
    if (auto* badge = _Bagde.get()) badge->setEnabled(true);
    // A closed promotion goes on rotating behind the inactive panel, so reopening it shows the
    // game whose turn it is then.
    if (!HideFlag)
      if (auto* p = _CrossPromoPannel.get()) p->setActive(true);
    showPromoEntry(list, currentIndex, buttonImage(), currentURL, currentPackage);
    advancePromoIndex(currentIndex, list.size());
    // Real time, so the rotation goes on while the game is paused at time scale 0.
    co_await eng::WaitForSecondsRealtime(kCrossPromoRotationSeconds);
  }
}

eng::UiImage* CrossPromoClientController::buttonImage() const {
  auto* b = _crossPromoBtn.get();
  return b ? b->object().getComponent<eng::UiImage>() : nullptr;
}

eng::RectTransform* CrossPromoClientController::panelRect() const {
  auto* p = _CrossPromoPannel.get();
  return p ? p->getComponent<eng::RectTransform>() : nullptr;
}
