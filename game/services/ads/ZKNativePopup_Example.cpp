/*
 * Sends a fixed test message to the Android alert bridge when called.
 */
#include "game/services/ads/ZKNativePopup_Example.h"

#include "game/services/ads/ZKNativeAlertAndroid.h"

void ZKNativePopup_Example::showPopup() { ZKNativePopup::ZKNativeAlertAndroid::showAlertBox(kMessage); }
