/*
 * Hands the navigation agent its speed and one destination at start, then each frame copies the
 * agent's real velocity to the animator.
 */
#include "game/level/GuardWalk.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"

void GuardWalk::start() {
  anim = object().getComponent<eng::Animator>();
  agent = object().getComponent<eng::NavMeshAgent>();
  eng::NavMeshAgent* a = agent.get();
  // Without an agent the guard stays put, and a missing `walkEndPoint` goes unreported too.
  if (!a) return;
  a->speed = speed;
  if (eng::Object* end = walkEndPoint.get())
    a->setDestination(end->position());
  else
    engine().log().warning("GuardWalk on " + object().path() + " has no walkEndPoint; it stays put");
}

void GuardWalk::update() {
  eng::NavMeshAgent* a = agent.get();
  eng::Animator* an = anim.get();
  if (a && an) an->setFloat("speed", a->velocity().length());
}
