#pragma once
// For a test screen's button: shows a native alert with a fixed message.
#include "engine/core/Component.h"

class ZKNativePopup_Example : public eng::Component {
 public:
  /// The message the example shows.
  static constexpr const char* kMessage = "This is a test message from the native popup.";

  /// Shows kMessage through the Android bridge.
  void showPopup();
};
