/*
 * Passes an agent's calls on to the active navigation system's world, which owns the crowd and
 * plans the routes. Enabling attaches the agent, disabling or destroying detaches it; with no
 * active system, requests return false or leave the crowd alone.
 */
#include <DetourCommon.h>

#include <cmath>

#include "engine/nav/NavWorld.h"
#include "engine/nav/Navigation.h"

namespace eng {

namespace {
NavSystem::Impl* worldOf() {
  NavSystem* n = NavSystem::active();
  return n ? &n->impl() : nullptr;
}
}  // namespace

NavMeshAgent::~NavMeshAgent() {
  if (registered_)
    if (auto* w = worldOf()) w->detach(*this);
}

void NavMeshAgent::onEnable() {
  if (auto* w = worldOf()) w->attach(*this);
}

void NavMeshAgent::onDisable() {
  if (auto* w = worldOf()) w->detach(*this);
}

bool NavMeshAgent::setDestination(Vec3 target) {
  auto* w = worldOf();
  if (!w || !isActiveAndEnabled()) return false;
  if (!w->enterCrowd(*this)) return false;
  return w->plan(*this, target);
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  auto* w = worldOf();
  // Without a crowd slot, or once arrived, the straight line stands in for the path, so walls in
  // between are not counted.
  if (!w || !w->crowd || crowdIndex_ < 0 || arrived_) return distance(object().position(), destination_);
  const dtCrowdAgent* ag = w->crowd->getAgent(crowdIndex_);
  if (ag->ncorners == 0) return distance(object().position(), destination_);
  return crowdRemainingDistance(*ag, &destination_.x);
}

void NavMeshAgent::warp(Vec3 position) {
  object().setPosition(position);
  auto* w = worldOf();
  if (!w || crowdIndex_ < 0) return;
  // The next step sees the object away from where the agent left it and re-enters the crowd there.
  w->leaveCrowd(*this);
  if (w->enterCrowd(*this) && hasDestination_) {
    Vec3 goal = destination_;
    // plan sets this again only after finding the goal on the mesh, so a goal it can't find leaves
    // the agent with none.
    hasDestination_ = false;
    w->plan(*this, goal);
  }
}

}  // namespace eng
