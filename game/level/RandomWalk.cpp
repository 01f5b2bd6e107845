/*
 * Keeps a walker going to and fro: start places it on the first point and sends it off, and each
 * update steers to the aimed-at point and steps the index once the walker is near.
 */
#include "game/level/RandomWalk.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"

namespace {
// Metres from the aimed-at point at which the walker turns round.
constexpr float kArrivalDistance = 1;
}  // namespace

void RandomWalk::setDestinationIndex() { index = index == 0 ? 1 : index - 1; }

void RandomWalk::start() {
  anim = object().getComponent<eng::Animator>();
  agent = object().getComponent<eng::NavMeshAgent>();
  if (walkingPoints.size() < 2) {
    engine().log().warning("RandomWalk on " + object().path() + " needs two walking points; it stays put");
    return;
  }
  eng::NavMeshAgent* a = agent.get();
  if (a) a->speed = speed;
  if (eng::Object* first = walkingPoints[0].get()) {
    object().setPosition(first->position());
    if (a) a->warp(first->position());
  }
  if (eng::Object* aim = walkingPoints[size_t(index)].get(); a && aim) a->setDestination(aim->position());
}

void RandomWalk::update() {
  eng::NavMeshAgent* a = agent.get();
  if (!a) return;
  // Squared, unlike the guards: the walk animation blends on this value.
  if (eng::Animator* an = anim.get()) an->setFloat("speed", a->velocity().lengthSquared());
  // Also covers the early return in start: with one walking point, index 1 is out of range and no
  // destination is set.
  if (index < 0 || size_t(index) >= walkingPoints.size()) return;
  eng::Object* aim = walkingPoints[size_t(index)].get();
  if (!aim) return;
  // Sent again each frame, so a point that moves is followed.
  a->setDestination(aim->position());
  // The new index is used from the next update, as this frame's destination is already set.
  if (eng::distance(aim->position(), object().position()) < kArrivalDistance) setDestinationIndex();
}
