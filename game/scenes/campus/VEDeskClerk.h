#pragma once
// Somebody behind a desk who holds out a form to the player coming up to it (the
// admission desk's clerk): "HandOver" with the form in hand while the player is
// within `reach`, back to "Idle" with the form put away once they have gone.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

class VEDeskClerk : public eng::Component {
 public:
  /// Shown while it is held out.
  eng::Ref<eng::Object> form;
  /// Metres from the clerk at which the form comes out, and (further) at which it goes away.
  float reach = 4, leave = 6;

  void update() override;

  bool handing() const { return handing_; }

 private:
  bool handing_ = false;
};
