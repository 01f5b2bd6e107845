/*
 * Steers a navigation agent at a moving target and fails the level on touch. The agent and
 * animator are looked up on the same object at start; each update passes the agent's speed to the
 * animation and renews the destination.
 */
#include "game/level/ChasePlayer.h"

#include "engine/anim/Animator.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/core/GTConstants.h"
#include "game/level/GTGamePlayManager.h"

void ChasePlayer::start() {
  anim = object().getComponent<eng::Animator>();
  agent = object().getComponent<eng::NavMeshAgent>();
  eng::NavMeshAgent* a = agent.get();
  if (eng::Object* t = target.get(); a && t) a->setDestination(t->position());
}

void ChasePlayer::update() {
  eng::NavMeshAgent* a = agent.get();
  if (!a) return;
  if (eng::Animator* an = anim.get()) an->setFloat("speed", a->velocity().length());
  if (eng::Object* t = target.get()) a->setDestination(t->position());
}

void ChasePlayer::onTriggerEnter(eng::Collider& other) {
  if (!other.object().compareTag(GTConstants::kTagPlayer)) return;
  // Another contact after the first does nothing more, as the runner returns early once the level
  // has ended.
  if (GTGamePlayManager* runner = _GTGamePlayManager.get()) runner->TimeOverGameOver();
}
