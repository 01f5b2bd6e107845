#pragma once
// The publisher's native alert box: one message, shown by the platform.
#include <string>

namespace ZKNativePopup {

class ZKNativeAlert {
 public:
  /// Shows `msg` in a native alert (the Android bridge); returns at once.
  static void showAlertBox(const std::string& msg);
};

}  // namespace ZKNativePopup
