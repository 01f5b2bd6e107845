/*
 * Thin forwarding calls from the menus to the sound, analytics, ads and cross-promotion
 * singletons. Each call looks its instance up again and keeps no pointer, so a service may appear
 * or go away between calls. Apart from promotedPackage(), which reads state back, they return
 * nothing, so a caller cannot tell a skipped call from a delivered one.
 */
#include "game/ui/menus/MenuServices.h"

#include "game/core/GTSoundManager.h"
#include "game/services/ads/ZKAdsManager.h"
#include "game/services/config/ZKAnalyticsManager.h"
#include "engine/ui/RectTransform.h"

namespace menus {

void clickSound() {
  if (auto* s = GTSoundManager::instance_.get()) s->PlayMusic(GTSoundManager::SoundName::BTNClickSFX);
}

void playMenuMusic() {
  if (auto* s = GTSoundManager::instance_.get()) s->PlayMusic(GTSoundManager::SoundName::MMMUSIC);
}

void stopMusic() {
  if (auto* s = GTSoundManager::instance_.get()) s->StopMusic();
}

void logEvent(const std::string& name) {
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent(name);
}

void logEvent(ZKAnalyticsEvent event) {
  if (auto* a = ZKAnalyticsManager::Instance()) a->LogEvent(event);
}

void showInterstitial(PlaceholderName placement) {
  if (auto* ads = ZKAdsManager::Instance()) ads->ShowInterstitial(placement);
}

void showBanner() {
  if (auto* ads = ZKAdsManager::Instance()) ads->showBanner();
}

void moveIconsTo(ScreeName screen) {
  if (auto* c = CrossPromoClientController::Instance()) {
    c->HideIcons();
    c->ShowIcons(screen);
  }
}

void hideIcons() {
  if (auto* c = CrossPromoClientController::Instance()) c->HideIcons();
}

void showIcons(ScreeName screen) {
  if (auto* c = CrossPromoClientController::Instance()) c->ShowIcons(screen);
}

std::string promotedPackage() {
  CrossPromoClientController* c = CrossPromoClientController::Instance();
  if (!c) return "";
  eng::Object* panel = c->_CrossPromoPannel.get();
  // An active panel may still be scaled to zero, and that counts as not shown; so does a panel
  // without a RectTransform.
  const bool shown = panel && panel->activeInHierarchy() && panel->getComponent<eng::RectTransform>() &&
                     panel->getComponent<eng::RectTransform>()->scale.x > 0;
  return shown ? c->currentPackage : "";
}

}  // namespace menus
