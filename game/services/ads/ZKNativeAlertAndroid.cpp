/*
 * Shows the message by handing it, with the application context, to a new Java popup object.
 */
#include "game/services/ads/ZKNativeAlertAndroid.h"

namespace ZKNativePopup {

void ZKNativeAlertAndroid::showAlertBox(const std::string& msg) {
  sdk::android::JavaObject activity = sdk::android::JavaClass(sdk::android::kPlayerClass).getStatic("currentActivity");
  sdk::android::JavaObject context = activity.callObject("getApplicationContext");
  // The static field keeps the object after this call returns; the next alert replaces it.
  zkPopup = sdk::android::JavaObject(kPopupClass);
  zkPopup.call("showAlertBox", {context, msg});
}

}  // namespace ZKNativePopup
