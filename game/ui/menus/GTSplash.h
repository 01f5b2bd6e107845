#pragma once
// The splash screen: shows its loading icon after a second and opens the menus
// five seconds after it first ran. Nothing here reacts to input.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

class GTSplash : public eng::Component {
 public:
  /// The loading icon, hidden at authoring time; shown 1 s after the splash first runs.
  eng::Ref<eng::Object> loadingIcon;

  /// Scaled seconds before the icon appears.
  static constexpr double kIconDelaySeconds = 1;
  /// Scaled seconds from the start until the menus scene is loaded.
  static constexpr double kMenusDelaySeconds = 5;

  void start() override;

 private:
  eng::Task loadFirstScene();
};
