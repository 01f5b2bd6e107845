/*
 * Keeps a Detour crowd walking on a mesh made from the scene's static solids. Loading a scene
 * gathers those solids and builds the mesh, or takes it from a small cache, then makes a new crowd
 * if the mesh changed. Each physics step first brings the crowd in line with the agents' fields
 * and objects, then moves it, then writes positions and headings back. An agent's crowdIndex_ ties
 * it to its slot and means something only for the current crowd, so it is reset to -1 whenever
 * that crowd is freed.
 */
#include "engine/nav/Navigation.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Visual.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Physics.h"

namespace eng {

namespace {

constexpr Vec3 kPlacementHalfExtents{2, 4, 2};  // metres searched around a destination
constexpr size_t kCachedMeshes = 4;
constexpr float kSameGoal = 0.03f;  // metres

// A negative scale mirrors an object; without this its half extents would turn negative and flip
// the box's faces.
Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Static solids of the loaded scenes as oriented boxes. Spheres and capsules are boxed: the mesh
// only needs their footprint.
NavGeometry gatherGeometry(Engine& engine) {
  NavGeometry g;
  for (Collider* c : engine.findObjectsOfType<Collider>()) {
    if (c->isTrigger || !c->enabled()) continue;
    const Object& o = c->object();
    Rigidbody* rb = o.getComponent<Rigidbody>();
    // Whatever can move stays out, or the mesh would keep a hole where it stood at load. A rigid
    // body already destroyed no longer counts, so its collider is treated as static.
    if ((rb && !rb->destroyed()) || o.getComponent<CharacterController>() || o.getComponent<NavMeshAgent>()) continue;
    Vec3 s = absVec(o.lossyScale());
    Vec3 half, center = c->center;
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      half = scale(absVec(box->size), s) * 0.5f;
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
      // The largest scale axis sets the radius: 0.5 under a scale of (1, 2, 1) gives a cube 2 m
      // wide.
      float r = sphere->radius * std::max({s.x, s.y, s.z});
      half = {r, r, r};
    } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
      float r = cap->radius * std::max(s.x, s.z);
      half = {r, cap->height * s.y * 0.5f, r};
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
      // The box comes from the renderer's size and offset on the same object, so a mesh collider
      // without a renderer adds nothing.
      const MeshRenderer* r = o.getComponent<MeshRenderer>();
      if (!mesh->valid() || !r) continue;
      half = scale(absVec(r->size), s) * 0.5f;
      // A plane becomes a slab 1 cm thick, whatever its y size and scale.
      if (r->shape == MeshShape::Plane) half.y = 0.005f;
      center = center + r->offset;
    } else {
      continue;
    }
    Vec3 wc = o.transformPoint(center);
    Quat q = o.rotation();
    // The axes come from the rotation alone and stay unit length, since the scale is already in
    // `half`; using scaled axes would apply it twice.
    Vec3 ax[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
    const float cf[3] = {wc.x, wc.y, wc.z};
    const float hf[3] = {half.x, half.y, half.z};
    const float af[3][3] = {{ax[0].x, ax[0].y, ax[0].z}, {ax[1].x, ax[1].y, ax[1].z}, {ax[2].x, ax[2].y, ax[2].z}};
    g.addBox(cf, hf, af);
  }
  return g;
}

// Far agents are judged from the main camera; a camera looking straight down sees all round.
CrowdView cameraView() {
  CrowdView v;
  Camera* cam = Camera::main();
  if (!cam) return v;
  const Object& o = cam->object();
  const Vec3 eye = o.position(), f = o.forward();
  v.valid = true;
  v.eye[0] = eye.x;
  v.eye[1] = eye.y;
  v.eye[2] = eye.z;
  // The horizontal part of the view direction. Below 0.2 the camera is within about 11.5 degrees
  // of vertical and has no useful heading, so the cosine of -1 lets every direction count as in
  // view. It also keeps the division below away from zero.
  const float flat = std::sqrt(f.x * f.x + f.z * f.z);
  if (flat < 0.2f) {
    v.cosHalfAngle = -1;
    return v;
  }
  v.forward[0] = f.x / flat;
  v.forward[2] = f.z / flat;
  v.cosHalfAngle = crowdViewCos(cam->fieldOfView);
  return v;
}

}  // namespace

// ---------------------------------------------------------------- system

NavSystem::NavSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) { impl_->detail = &crowdDetail; }
// Defined here because unique_ptr needs the complete Impl to delete it.
NavSystem::~NavSystem() = default;

NavSystem* NavSystem::active() {
  Engine* e = Engine::active();
  return e ? e->system<NavSystem>() : nullptr;
}

void NavSystem::sceneLoaded(int) { impl_->rebuild(); }
void NavSystem::physicsStep(float dt) { impl_->step(dt); }
void NavSystem::rebuild() { impl_->rebuild(); }
bool NavSystem::hasMesh() const { return impl_->mesh != nullptr; }
// `capacity` can keep an old value after the mesh is gone, so the crowd itself decides.
int NavSystem::crowdCapacity() const { return impl_->crowd ? impl_->capacity : 0; }
// Registered agents that found no slot are not counted.
int NavSystem::crowdSize() const {
  return int(std::count_if(impl_->agents.begin(), impl_->agents.end(), [](auto* a) { return a->crowdIndex_ >= 0; }));
}
int NavSystem::lastNearAgents() const { return impl_->stepper.lastNear(); }
int NavSystem::lastFarAgents() const { return impl_->stepper.lastFar(); }
int NavSystem::lastWaitingAgents() const { return impl_->stepper.lastSkipped(); }
int NavSystem::buildCount() const { return impl_->builds; }

bool NavSystem::closestPoint(Vec3 p, Vec3& onMesh, float searchRadius) const {
  dtPolyRef ref = 0;
  return impl_->nearest(p, {searchRadius, searchRadius, searchRadius}, ref, onMesh);
}

// Snaps both ends onto the mesh, finds the polygons between them, then pulls a straight line
// through those. It writes into the scratch buffer that plan uses too, so calls must not overlap.
bool NavSystem::findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  corners.clear();
  Impl& w = *impl_;
  dtPolyRef sref = 0, tref = 0;
  Vec3 spos, tpos;
  if (!w.nearest(from, kPlacementHalfExtents, sref, spos) || !w.nearest(to, kPlacementHalfExtents, tref, tpos))
    return false;
  int n = 0;
  w.planner->findPath(sref, tref, &spos.x, &tpos.x, &w.filter, w.pathScratch.data(), &n, kMaxPathPolys);
  if (n == 0) return false;
  Vec3 end = tpos;
  // The polygons stop short of the target when it can't be reached or lies beyond 256 polygons.
  // The end then moves to the closest point of the last polygon, so the line stays inside the
  // corridor.
  if (w.pathScratch[size_t(n - 1)] != tref) w.planner->closestPointOnPoly(w.pathScratch[size_t(n - 1)], &tpos.x, &end.x, nullptr);
  std::vector<float> straight(kMaxPathPolys * 3);
  int ns = 0;
  w.planner->findStraightPath(&spos.x, &end.x, w.pathScratch.data(), n, straight.data(), nullptr, nullptr, &ns,
                              kMaxPathPolys);
  for (int i = 0; i < ns; ++i) corners.push_back({straight[size_t(i * 3)], straight[size_t(i * 3 + 1)], straight[size_t(i * 3 + 2)]});
  return !corners.empty();
}

// ---------------------------------------------------------------- world

NavSystem::Impl::~Impl() {
  // Both hold raw pointers into the mesh. This body runs before the members are destroyed, so the
  // mesh is still there.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(planner);
}

// Detour reports success even when the search box is empty, so the reference tells whether
// something was found.
bool NavSystem::Impl::nearest(Vec3 p, Vec3 half, dtPolyRef& ref, Vec3& onMesh) const {
  if (!planner) return false;
  ref = 0;
  planner->findNearestPoly(&p.x, &half.x, &filter, &ref, &onMesh.x);
  return ref != 0;
}

void NavSystem::Impl::rebuild() {
  NavGeometry geom = gatherGeometry(engine);
  uint64_t key = geom.hash();
  NavMeshPtr next;
  auto hit = std::find_if(cache.begin(), cache.end(), [&](auto& e) { return e.first == key; });
  if (hit != cache.end()) {
    next = hit->second;
    // With B found in [A, B, C, D] the order becomes [A, C, D, B]. `next` is taken first, because
    // `hit` names another entry afterwards.
    std::rotate(hit, hit + 1, cache.end());  // most recently used last
  } else {
    std::string refused;
    next = buildNavMesh(geom, settings, &refused);
    ++builds;
    // The scene goes on without a mesh: its walkers stand still, the player still plays.
    if (!refused.empty()) engine.log().error(refused);
    // A null result is not cached, so the same geometry is tried again on the next rebuild.
    if (next) {
      cache.emplace_back(key, next);
      // The front entry is the one unused for longest. If it is the mesh in use, `mesh` still
      // holds a reference and keeps it alive.
      if (cache.size() > kCachedMeshes) cache.erase(cache.begin());
    }
  }
  if (next == mesh) return;  // same mesh: the crowd and its agents carry on

  for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
  // Crowd and query go before `mesh` is assigned, since that may drop the last reference to the
  // mesh they point into.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(planner);
  crowd = nullptr;
  planner = nullptr;
  stepper.bind(nullptr, nullptr, 0);
  mesh = next;
  // Makes every agent's remembered lookup stale, because its point belongs to the old mesh.
  ++meshGeneration;
  if (!mesh) return;
  planner = dtAllocNavMeshQuery();
  planner->init(mesh.get(), kPlannerNodes);
  warnedNoMesh = false;
  // Room for the agents the scene brought; more arriving later grow it.
  capacity = 0;
  makeCrowd(int(agents.size()));
}

// Replaces the crowd rather than enlarging it: all slots are lost, each registered agent enters
// again and those with a goal are planned anew. An agent that had arrived is sent to its goal
// again too.
void NavSystem::Impl::makeCrowd(int wanted) {
  const int cap = crowdCapacityFor(std::max(wanted, int(agents.size())), capacity);
  for (NavMeshAgent* a : agents) a->crowdIndex_ = -1;
  dtFreeCrowd(crowd);
  capacity = cap;
  crowd = makeEngineCrowd(cap, mesh.get());
  if (!crowd) {
    engine.log().error("navigation: no memory for a crowd of " + std::to_string(cap) + " agents");
    capacity = 0;
    stepper.bind(nullptr, nullptr, 0);
    return;
  }
  stepper.bind(crowd, mesh.get(), cap);
  for (NavMeshAgent* a : agents)
    if (enterCrowd(*a) && a->hasDestination_) plan(*a, a->destination_);
}

// Warns once, not for every agent and step; rebuild arms it again when a mesh arrives.
void NavSystem::Impl::warnNoMesh(const NavMeshAgent& a) {
  if (warnedNoMesh) return;
  warnedNoMesh = true;
  engine.log().warning("NavMeshAgent on '" + a.object().path() +
                       "': no navigation mesh is built, so agents stay where they are");
}

// An agent that gets no slot stays registered, so step tries again. A goal kept from before it was
// disabled is taken up here.
void NavSystem::Impl::attach(NavMeshAgent& a) {
  if (a.registered_) return;
  a.registered_ = true;
  agents.push_back(&a);
  if (!enterCrowd(a)) return;
  if (a.hasDestination_) plan(a, a.destination_);
}

void NavSystem::Impl::detach(NavMeshAgent& a) {
  if (!a.registered_) return;
  leaveCrowd(a);
  std::erase(agents, &a);
  a.registered_ = false;
  a.velocity_ = {};
}

// With `force` the agent is added as new and crowdIndex_ becomes its slot, or -1 when the crowd is
// full. Otherwise the crowd is updated only if a value changed since the last call.
void NavSystem::Impl::applyParams(NavMeshAgent& a, bool force, float speedCap) {
  const float speed = std::min(std::max(a.speed, 0.0f), speedCap);
  if (!force && speed == a.appliedSpeed_ && a.acceleration == a.appliedAcceleration_ && a.radius == a.appliedRadius_ &&
      a.height == a.appliedHeight_)
    return;
  const dtCrowdAgentParams p = crowdAgentParams(a.radius, a.height, a.acceleration, speed);
  if (force) {
    Vec3 pos = a.object().position();
    a.crowdIndex_ = crowd->addAgent(&pos.x, &p);
    stepper.forget(a.crowdIndex_);
  } else {
    crowd->updateAgentParameters(a.crowdIndex_, &p);
  }
  // The capped speed is remembered, not the field, so a changing brake cap reaches the crowd even
  // while `speed` stays the same.
  a.appliedSpeed_ = speed;
  a.appliedAcceleration_ = a.acceleration;
  a.appliedRadius_ = a.radius;
  a.appliedHeight_ = a.height;
}

bool NavSystem::Impl::enterCrowd(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0) return true;
  if (!crowd) {
    warnNoMesh(a);
    return false;
  }
  applyParams(a, true, 1e9f);
  if (a.crowdIndex_ < 0 && capacity < kMaxCrowdCapacity) {
    // Full (the only way in to fail): a bigger crowd takes everyone, this one too.
    makeCrowd(capacity * 2);
    if (!crowd) return false;
    // makeCrowd has already tried every registered agent, so this is for one still left outside.
    if (a.crowdIndex_ < 0) applyParams(a, true, 1e9f);
  }
  if (a.crowdIndex_ < 0) {
    engine.log().warning("NavMeshAgent on '" + a.object().path() + "': the crowd is full (" +
                         std::to_string(capacity) + " agents); it stays where it is");
    return false;
  }
  // Matching the object's position keeps the next step from taking the entry for a warp. The new
  // slot has no stop applied, so step has to apply isStopped again.
  a.placed_ = a.object().position();
  a.arrived_ = false;
  a.stoppedApplied_ = false;
  return true;
}

void NavSystem::Impl::leaveCrowd(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0 && crowd) crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
}

// Snaps the target onto the mesh and steers the agent there. When nothing lies within reach of the
// target it returns false, and the previous goal stays in force.
bool NavSystem::Impl::plan(NavMeshAgent& a, Vec3 target) {
  if (!crowd || a.crowdIndex_ < 0) return false;
  dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
  const bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID && a.hasDestination_;
  // Walkers send their goal again every step: the same goal costs nothing, a goal that moved a
  // little (a chased player) slides the corridor's end instead of planning again. The same mesh
  // gives the same point for the same goal, so a repeat skips the lookup too.
  // A chased target that has moved by less than a few centimetres keeps the goal it gave last.
  const bool sameAsked =
      a.askedMesh_ == meshGeneration && (a.askedTarget_ - target).lengthSquared() < kSameGoal * kSameGoal;
  // The limit is on a squared length, so 1e-6 means 1 mm. The second test makes sure the
  // remembered point is still the current goal.
  if ((following || a.arrived_) && sameAsked && (a.askedOnMesh_ - a.destination_).lengthSquared() < 1e-6f)
    return true;
  dtPolyRef tref = 0;
  Vec3 tpos;
  if (!nearest(target, kPlacementHalfExtents, tref, tpos)) return false;
  a.askedTarget_ = target;
  a.askedOnMesh_ = tpos;
  a.askedMesh_ = meshGeneration;
  // A different request can land on the same mesh point, such as one straight above the old; the
  // path then stays as it is.
  if ((following || a.arrived_) && (tpos - a.destination_).lengthSquared() < 1e-6f) return true;
  const Vec3 previous = a.destination_;
  a.destination_ = tpos;
  a.hasDestination_ = true;
  a.arrived_ = false;
  // The goal is stored and reported as accepted; step plans the way once isStopped is cleared.
  if (a.isStopped) return true;  // planned when it walks on
  // The limit is a squared 2 m: a goal that moved 1.5 m (2.25) counts as a small move, one that
  // moved 2.5 m (6.25) does not.
  return steerCrowdAgent(*ag, *planner, filter, tref, &tpos.x, following && (tpos - previous).lengthSquared() < 4.0f,
                         pathScratch);
}

void NavSystem::Impl::step(float dt) {
  if (!crowd) return;
  for (size_t i = 0; i < agents.size(); ++i) {
    NavMeshAgent& a = *agents[i];
    // An agent without a slot tries again every step, so it joins as soon as there is room.
    if (a.crowdIndex_ < 0 && !enterCrowd(a)) continue;
    Object& o = a.object();
    // Game code that places the object moves the agent with it.
    Vec3 p = o.position();
    // More than 1 mm from where the agent was last placed counts as a move by game code.
    if ((p - a.placed_).lengthSquared() > 1e-6f) {
      leaveCrowd(a);
      if (!enterCrowd(a)) continue;
      if (a.hasDestination_) {
        a.arrived_ = false;
        Vec3 goal = a.destination_;
        // Cleared so that an agent whose goal is no longer found ends up without one; plan sets it
        // again on success.
        a.hasDestination_ = false;
        plan(a, goal);
      }
    }
    float cap = 1e9f;
    if (a.hasDestination_ && !a.arrived_)
      cap = crowdBrakingSpeed(*crowd->getAgent(a.crowdIndex_), a.acceleration, &a.destination_.x);
    applyParams(a, false, cap);
    // Acts only when the flag changes. Stopping drops the crowd's target but keeps destination_,
    // so the walk can go on later.
    if (a.isStopped != a.stoppedApplied_) {
      a.stoppedApplied_ = a.isStopped;
      if (a.isStopped) {
        crowd->resetMoveTarget(a.crowdIndex_);
      } else if (a.hasDestination_) {
        Vec3 goal = a.destination_;
        a.hasDestination_ = false;
        plan(a, goal);
      }
    }
  }
  // Runs after every agent has been brought up to date, so neighbours avoid each other at their
  // present places and speeds. `detail` is read each time, so changed settings count from the next
  // step.
  stepper.step(dt, cameraView(), *detail);
  for (NavMeshAgent* ap : agents) {
    NavMeshAgent& a = *ap;
    if (a.crowdIndex_ < 0) continue;
    // A far agent waiting for its turn stands where it was: nothing about it changed.
    const float moved = stepper.movedBy(a.crowdIndex_);
    if (moved <= 0) continue;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    Object& o = a.object();
    o.setPosition({ag->npos[0], ag->npos[1], ag->npos[2]});
    // Read back from the object rather than from the crowd, so rounding in the transform doesn't
    // look like a warp next step.
    a.placed_ = o.position();
    a.velocity_ = {ag->vel[0], ag->vel[1], ag->vel[2]};
    float vx = ag->vel[0], vz = ag->vel[2];
    // Below 0.1 m/s (0.01 squared) the direction is mostly jitter, so the agent keeps facing the
    // way it did.
    if (vx * vx + vz * vz > 0.01f && a.angularSpeed > 0) {
      // The heading we gave it last, unless game code turned it since.
      const float yaw = o.rotation() == a.turnedTo_ ? a.yaw_ : o.eulerAngles().y;
      // Yaw is 0 along +z and 90 along +x, hence x before z.
      const float want = std::atan2(vx, vz) * kRadToDeg;
      // `moved` counts as seconds: 360 degrees/s over 0.02 s allows 7.2 degrees, so a 90 degree
      // turn takes 13 such steps. An agent moved for a longer time may turn further at once.
      const float turn = clamp(deltaAngle(yaw, want), -a.angularSpeed * moved, a.angularSpeed * moved);
      // An object tilted by game code is set upright again even when its yaw is already right.
      if (turn != 0 || o.rotation() != a.turnedTo_) {
        o.setRotation(Quat::euler(0, yaw + turn, 0));
        a.turnedTo_ = o.rotation();
        a.yaw_ = yaw + turn;
      }
    }
    // The crowd slows agents down onto their goal by itself; a stopping distance ends the walk
    // early, like a guard halting in front of its post.
    if (a.hasDestination_ && !a.arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float left = crowdRemainingDistance(*ag, &a.destination_.x);
      if (a.stoppingDistance > 0 && left <= a.stoppingDistance) {
        crowd->resetMoveTarget(a.crowdIndex_);
        // hasDestination_ stays set, so hasPath() remains true after arrival and plan answers the
        // same goal at once.
        a.arrived_ = true;
      } else if (left < 0.05f) {
        // Within 5 cm the agent counts as arrived, but the crowd keeps its target and goes on
        // holding it there.
        a.arrived_ = true;
      }
    }
  }
}

}  // namespace eng
