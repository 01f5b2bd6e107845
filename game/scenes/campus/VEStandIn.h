#pragma once
// On a cut-scene: while it plays, the player's own character is not drawn, since the
// scene's stand-in acts in its place (otherwise the player would watch themselves).
// Only the drawing goes: the character stays where it is, active, for everything
// that asks after it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Visual.h"

class VEStandIn : public eng::Component {
 public:
  void start() override;
  void onDisable() override;

 private:
  eng::Ref<eng::Humanoid> hidden_;
};
