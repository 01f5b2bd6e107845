#pragma once
// Students standing in a ring and chatting: one talks at a time, the others listen,
// nod, laugh now and then or wave; the word goes round every few seconds.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "game/cast/Cast.h"

class VEChatGroup : public eng::Component {
 public:
  /// Each an object with a Humanoid and an Animator with "Idle", "Talk", "Laugh" and "Wave".
  std::vector<eng::Ref<eng::Object>> members;
  uint32_t seed = 1;

  void start() override;
  void update() override;

 private:
  game::cast::Dice dice_;
  float untilNext_ = 0;
  size_t speaker_ = 0;
};
