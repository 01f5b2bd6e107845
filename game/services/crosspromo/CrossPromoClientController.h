#pragma once
// The rotating promotion button of the publisher's other games.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

enum class ScreeName : int32_t { MainMenu = 0, Loading = 1, GamePlay = 2, ItemSelection = 3 };

class CrossPromoClientController : public eng::Component {
 public:
  /// The live controller or null (callers check).
  static CrossPromoClientController* Instance();
  /// Places and shows the panel for `screen`.
  void ShowIcons(ScreeName screen);
  /// Sets the panel's scale to 0.
  void HideIcons();

  static inline eng::Ref<CrossPromoClientController> _Instance;
};
