/*
 * Counts down a random pause, then picks a speaker and restarts everyone's animation.
 */
#include "game/scenes/campus/VEChatGroup.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

void VEChatGroup::start() { dice_ = game::cast::Dice(seed); }

void VEChatGroup::update() {
  untilNext_ -= engine().time().deltaTime;
  if (untilNext_ > 0 || members.empty()) return;
  untilNext_ = 2.5f + 3 * dice_.unit();
  // With a draw below 1 the step is 1 to size - 1, so nobody speaks twice running: of four
  // members, speaker 1 and a draw of 0.5 give 3.
  speaker_ = (speaker_ + 1 + size_t(dice_.unit() * float(members.size() - 1))) % members.size();
  for (size_t i = 0; i < members.size(); ++i) {
    eng::Object* m = members[i].get();
    auto* a = m ? m->getComponent<eng::Animator>() : nullptr;
    if (!a) continue;
    const float r = dice_.unit();
    a->play(i == speaker_ ? "Talk" : r < 0.2f ? "Laugh" : r < 0.27f ? "Wave" : "Idle");
  }
}
