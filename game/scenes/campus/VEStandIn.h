#pragma once
// On a cut-scene: while it plays, the people its stand-ins act for are not seen twice. The
// player's own character is only not drawn (it stays where it is, active, for everything that
// asks after it); a level's own person the scene acts with steps out of the level for the scene
// and comes back when the scene goes off, so a replayed level still has them.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Visual.h"

class VEStandIn : public eng::Component {
 public:
  /// Level people a stand-in of the scene acts for.
  std::vector<eng::Ref<eng::Object>> standsFor;

  void onEnable() override;
  void onDisable() override;

 private:
  eng::Ref<eng::Humanoid> hidden_;
  std::vector<eng::Ref<eng::Object>> away_;
};
