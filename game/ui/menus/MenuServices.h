#pragma once
// The menus' calls into the service layer. Each one goes through only when the
// service's single instance exists at that moment; otherwise it is skipped and
// the caller goes on, so the menus work without sound, ads, analytics or icons.
#include <string>

#include "game/services/ads/PlaceholderName.h"
#include "game/services/config/ZKAnalyticsEvent.h"
#include "game/services/crosspromo/CrossPromoClientController.h"

namespace menus {

/// The button click effect.
void clickSound();
/// Starts the menu music from its beginning (subject to the music switch).
void playMenuMusic();
/// Stops the music source.
void stopMusic();
/// Reports an analytics event by name or by its fixed value.
void logEvent(const std::string& name);
void logEvent(ZKAnalyticsEvent event);
/// Requests an interstitial at `placement`.
void showInterstitial(PlaceholderName placement);
void showBanner();
/// Hides the cross-promotion icon, then places it for `screen`.
void moveIconsTo(ScreeName screen);
void hideIcons();
void showIcons(ScreeName screen);
/// Package name of the game the cross-promotion icon shows now; empty when none is up.
std::string promotedPackage();

}  // namespace menus
