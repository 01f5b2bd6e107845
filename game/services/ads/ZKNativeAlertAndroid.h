#pragma once
// The native alert through the Android bridge: the publisher's popup class on the Java side
// shows the message. On the desktop the bridge shows it in the game's alert popup.
#include <string>

#include "sdk/android/JavaObject.h"

namespace ZKNativePopup {

class ZKNativeAlertAndroid {
 public:
  /// Java class of the publisher's popup.
  static constexpr const char* kPopupClass = "com.zk.molvan.zknativepopup.ZKNativePopup";

  /// Makes a new popup object on the Java side and has it show `msg`, unchanged.
  static void showAlertBox(const std::string& msg);

  /// The popup object that showed the latest alert; null before the first.
  static inline sdk::android::JavaObject zkPopup;
};

}  // namespace ZKNativePopup
