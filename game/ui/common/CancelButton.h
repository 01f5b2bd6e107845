#pragma once
// Escape (or a controller's back button) presses the first of a list of buttons that is
// on screen, uncovered, and can be pressed: pause or resume in play, back or quit in the menus.
#include <string>
#include <vector>

#include "engine/core/Component.h"

class CancelButton : public eng::Component {
 public:
  /// Button object names in order of preference.
  std::vector<std::string> buttonNames;

  void update() override;
};
