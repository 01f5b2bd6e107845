/*
 * Forwards the alert call straight to the Android bridge class, message unchanged.
 */
#include "game/services/ads/ZKNativeAlert.h"

#include "game/services/ads/ZKNativeAlertAndroid.h"

namespace ZKNativePopup {

void ZKNativeAlert::showAlertBox(const std::string& msg) { ZKNativeAlertAndroid::showAlertBox(msg); }

}  // namespace ZKNativePopup
