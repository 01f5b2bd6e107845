/*
 * Runs the benchmark scene directly on Bullet and Detour. The constructor fills a Bullet world
 * with fixed boxes, triggers and kinematic capsules, then binds a Detour crowd to the given mesh.
 * Each frame retargets the agents, steps the crowd, copies moved agents to their bodies, walks the
 * player and only then steps Bullet, so trigger contacts belong to the new positions. The lists
 * idx, walkers and agentBodies share one index per agent, which has to stay in line with the
 * scene's agent list.
 */
#include "BareWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/nav/CrowdStep.h"
#include "engine/physics/PhysicsWorld.h"

namespace bench {

namespace {
volatile int benchmark_sink = 0;  // keeps the trigger scan from being optimised away
// The engine agent's defaults that the scene does not set.
constexpr float kAcceleration = 8;
constexpr float kAngularSpeed = 2 * float(M_PI);  // 360 degrees a second
constexpr float kSameGoal = 0.03f;                 // metres a goal may move and keep its lookup
constexpr float kFieldOfView = 60;                 // the camera's default, degrees
// The character controller's margins.
constexpr float kSkin = 0.01f, kGroundProbe = 0.05f;
// Leaving one body can push the capsule into its neighbour, as in a corner, so recovery repeats up
// to this limit.
constexpr int kRecoverPasses = 3;

// Overlaps of the player's probe with solid bodies, and the push out of them.
struct Overlap : btCollisionWorld::ContactResultCallback {
  Overlap(const btCollisionObject* self, const btCollisionObject* probe) : self(self), probe(probe) {}
  // Replaces Bullet's group and mask test. The player's own body stands where the probe starts and
  // would count as an overlap, and triggers must not push. Walkers pass the test, so they do push
  // the player.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return co != self && !(co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = -cp.getDistance();
    if (depth <= 0) return 0;
    btVector3 n = cp.m_normalWorldOnB;
    // Bullet's normal points from the second body towards the first, so it is flipped when the
    // probe is the second and the push still leads out of the solid.
    if (w0->getCollisionObject() != probe) n = -n;
    // Half a skin is added to leave a gap: a contact 0.02 m deep adds a push of 0.025 m.
    push += n * (depth + kSkin * 0.5f);
    ++count;
    return 0;
  }
  const btCollisionObject* self;
  const btCollisionObject* probe;
  btVector3 push{0, 0, 0};
  int count = 0;
};
}  // namespace

eng::NavGeometry navGeometry(const SceneSpec& s) {
  eng::NavGeometry g;
  // The boxes are never rotated, so one set of unit axes serves them all. Triggers are left out
  // because they must not block a path.
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  g.addBox(s.floor.center.data(), s.floor.half.data(), axes);
  for (const Box& b : s.obstacles) g.addBox(b.center.data(), b.half.data(), axes);
  return g;
}

struct BareWorld::Impl {
  // Only a reference: the caller's scene has to outlive this world, since frame reads it again.
  const SceneSpec& spec;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* player = nullptr;
  std::unique_ptr<btCapsuleShape> playerShape;
  btCollisionObject playerProbe;
  std::vector<btRigidBody*> agentBodies;
  eng::NavMeshPtr mesh;
  // Query and crowd are owned here as raw Detour pointers and freed in the destructor, while mesh
  // still holds what they work on.
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  // Crowd slot of each agent, negative when the crowd did not take it. Such entries stay in the
  // list to keep the shared index aligned, and frame skips them.
  std::vector<int> idx;
  // Per agent, what the engine's agent keeps: the leg of its patrol, its goal on the mesh and the
  // last goal it looked up, whether it arrived, the speed handed to the crowd, its heading.
  struct Walker {
    bool toB = true, hasGoal = false, arrived = false;
    float asked[3] = {1e9f, 0, 0}, askedOnMesh[3] = {0, 0, 0}, goal[3] = {0, 0, 0};
    float appliedSpeed = -1, yaw = 0;
  };
  std::vector<Walker> walkers;
  std::vector<dtPolyRef> scratch = std::vector<dtPolyRef>(256);
  eng::CrowdStepper stepper;
  eng::CrowdLevelOfDetail detail;
  float playerFeetToCentre = 0, agentFeet = 0;

  void retarget(size_t i, const float* target);

  Impl(const SceneSpec& s) : spec(s) {}

  // Mass 0 means forces never move a body; kinematic ones are placed by frame. The body is owned
  // by bodies, but its shape is not, so the shape must be kept alive elsewhere.
  btRigidBody* add(btCollisionShape* shape, const btVector3& at, int group, bool trigger, bool kinematic) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    auto b = std::make_unique<btRigidBody>(info);
    if (trigger) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    world.addRigidBody(b.get(), group, eng::group::maskOf(group));
    // Adding a mass-0 body puts it to sleep. A kinematic one has to stay awake, because only
    // active bodies get their broadphase bounds refreshed after they are moved.
    if (kinematic) b->forceActivationState(DISABLE_DEACTIVATION);
    bodies.push_back(std::move(b));
    return bodies.back().get();
  }
  btCollisionShape* box(const Box& b) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half[0], b.half[1], b.half[2])));
    return shapes.back().get();
  }
};

BareWorld::BareWorld(const SceneSpec& s, int n, eng::NavMeshPtr mesh) : impl_(std::make_unique<Impl>(s)) {
  Impl& w = *impl_;
  // Limits the bounds refresh in each step to active bodies, which spares the fixed boxes.
  w.world.setForceUpdateAllAabbs(false);
  w.world.setGravity(btVector3(0, -s.gravity, 0));
  auto at = [](const V3& v) { return btVector3(v[0], v[1], v[2]); };
  w.add(w.box(s.floor), at(s.floor.center), eng::group::kStatic, false, false);
  for (const Box& b : s.obstacles) w.add(w.box(b), at(b.center), eng::group::kStatic, false, false);
  for (const Box& b : s.triggers) w.add(w.box(b), at(b.center), eng::group::kStaticTrigger, true, false);
  w.playerShape = std::make_unique<btCapsuleShape>(s.playerRadius, s.playerCylinder);
  w.player = w.add(w.playerShape.get(), at(s.playerStart), eng::group::kKinematic, false, true);
  // The probe shares the player's shape but is never added to the world, so recovery can try
  // positions without moving the real body.
  w.playerProbe.setCollisionShape(w.playerShape.get());
  w.shapes.push_back(std::make_unique<btCapsuleShape>(s.agentRadius, s.agentCylinder));
  btCollisionShape* agentShape = w.shapes.back().get();

  w.mesh = std::move(mesh);
  w.query = dtAllocNavMeshQuery();
  w.query->init(w.mesh.get(), eng::kPlannerNodes);
  const int capacity = eng::crowdCapacityFor(n);
  w.crowd = eng::makeEngineCrowd(capacity, w.mesh.get());
  w.stepper.bind(w.crowd, w.mesh.get(), capacity);
  // Half the capsule's full height, 1.1 / 2 + 0.35 = 0.9 m with the default sizes. Detour
  // positions are at the feet and Bullet positions at the centre, so this is subtracted or added
  // at each crossing.
  w.agentFeet = s.agentCylinder * 0.5f + s.agentRadius;
  for (int i = 0; i < n && i < int(s.agents.size()); ++i) {
    const AgentSpec& a = s.agents[size_t(i)];
    const dtCrowdAgentParams ap = eng::crowdAgentParams(s.agentRadius, w.agentFeet * 2, kAcceleration, s.agentSpeed);
    float pos[3] = {a.start[0], a.start[1] - w.agentFeet, a.start[2]};
    w.idx.push_back(w.crowd->addAgent(pos, &ap));
    w.agentBodies.push_back(w.add(agentShape, at(a.start), eng::group::kKinematic, false, true));
    w.walkers.emplace_back();
    // Matches the speed just given to the crowd, so the first frame resends parameters only if
    // braking changes it.
    w.walkers.back().appliedSpeed = s.agentSpeed;
  }
  w.playerFeetToCentre = s.playerCylinder * 0.5f + s.playerRadius;
}

int BareWorld::agents() const { return int(std::count_if(impl_->idx.begin(), impl_->idx.end(), [](int i) { return i >= 0; })); }
void BareWorld::setDetail(const eng::CrowdLevelOfDetail& d) { impl_->detail = d; }

// The engine agent's setDestination: an unchanged goal costs nothing, a goal that moved a little
// slides the corridor's end, anything else plans the whole way.
void BareWorld::Impl::retarget(size_t i, const float* target) {
  Walker& wk = walkers[i];
  dtCrowdAgent* ag = crowd->getEditableAgent(idx[i]);
  const bool following = ag->targetState == DT_CROWDAGENT_TARGET_VALID && wk.hasGoal;
  // Both limits are squared distances: 3 cm for the goal asked, 1 mm between the last lookup and
  // the goal being steered to. An agent that is neither following nor arrived goes on to a fresh
  // lookup.
  if ((following || wk.arrived) && dtVdistSqr(wk.asked, target) < kSameGoal * kSameGoal &&
      dtVdistSqr(wk.askedOnMesh, wk.goal) < 1e-6f)
    return;
  const float half[3] = {2, 4, 2};
  dtPolyRef ref = 0;
  float onMesh[3];
  query->findNearestPoly(target, half, &filter, &ref, onMesh);
  // No polygon within 2 m sideways and 4 m up or down: the old goal stays, and as asked is not
  // updated the lookup is tried again next frame.
  if (!ref) return;
  dtVcopy(wk.asked, target);
  dtVcopy(wk.askedOnMesh, onMesh);
  if ((following || wk.arrived) && dtVdistSqr(onMesh, wk.goal) < 1e-6f) return;
  // The limit is 2 m, squared. A player walking 5 m/s at 60 frames moves a chaser's goal about
  // 0.083 m, which slides; a patrol switching to an end farther off plans anew.
  const bool slide = following && dtVdistSqr(onMesh, wk.goal) < 4.0f;
  dtVcopy(wk.goal, onMesh);
  wk.hasGoal = true;
  wk.arrived = false;
  eng::steerCrowdAgent(*ag, *query, filter, ref, onMesh, slide, scratch);
}

BareWorld::~BareWorld() {
  dtFreeCrowd(impl_->crowd);
  dtFreeNavMeshQuery(impl_->query);
  // Members are destroyed in reverse order of declaration, so the bodies go before world. Removing
  // them first keeps world from holding pointers to freed bodies.
  for (auto& b : impl_->bodies) impl_->world.removeRigidBody(b.get());
}

void BareWorld::frame(float dt) {
  Impl& w = *impl_;
  const SceneSpec& s = w.spec;
  btTransform pt = w.player->getWorldTransform();
  const btVector3 pp = pt.getOrigin();
  float ax, az;
  circleAim(s, pp.x(), pp.z(), ax, az);

  // Agents: re-targeted every step (chasers at the player's feet, patrols at their next end).
  for (size_t i = 0; i < w.idx.size(); ++i) {
    if (w.idx[i] < 0) continue;
    const AgentSpec& a = s.agents[i];
    Impl::Walker& wk = w.walkers[i];
    const dtCrowdAgent* ag = w.crowd->getAgent(w.idx[i]);
    float goal[3];
    if (a.chase) {
      goal[0] = pp.x();
      goal[1] = pp.y() - w.playerFeetToCentre;
      goal[2] = pp.z();
    } else {
      const V3& g = wk.toB ? a.patrolB : a.patrolA;
      // Measured on the ground plane, so the height of the patrol point does not matter. After a
      // switch the line below already picks the other end.
      if (std::hypot(ag->npos[0] - g[0], ag->npos[2] - g[2]) < s.patrolArrive) wk.toB = !wk.toB;
      dtVcopy(goal, (wk.toB ? a.patrolB : a.patrolA).data());
    }
    w.retarget(i, goal);
    // The braking cap as the engine hands it to the crowd.
    const float cap = wk.hasGoal && !wk.arrived ? eng::crowdBrakingSpeed(*ag, kAcceleration, wk.goal) : 1e9f;
    const float speed = std::min(s.agentSpeed, cap);
    // Parameters are resent only when the speed differs, which is mostly while braking; a cruising
    // agent keeps its agentSpeed.
    if (speed != wk.appliedSpeed) {
      const dtCrowdAgentParams ap = eng::crowdAgentParams(s.agentRadius, w.agentFeet * 2, kAcceleration, speed);
      w.crowd->updateAgentParameters(w.idx[i], &ap);
      wk.appliedSpeed = speed;
    }
  }
  const CameraPose cam = followCamera(pp.x(), pp.y(), pp.z(), ax, az);
  eng::CrowdView view;
  view.valid = true;
  dtVcopy(view.eye, cam.eye.data());
  // Drops the downward tilt and keeps the ground direction at length 1. The division is sound
  // because followCamera never looks straight down.
  const float flat = std::hypot(cam.forward[0], cam.forward[2]);
  view.forward[0] = cam.forward[0] / flat;
  view.forward[2] = cam.forward[2] / flat;
  view.cosHalfAngle = eng::crowdViewCos(kFieldOfView);
  w.stepper.step(dt, view, w.detail);
  for (size_t i = 0; i < w.idx.size(); ++i) {
    if (w.idx[i] < 0) continue;
    const float moved = w.stepper.movedBy(w.idx[i]);
    if (moved <= 0) continue;  // a far agent waiting for its turn
    const dtCrowdAgent* ag = w.crowd->getAgent(w.idx[i]);
    Impl::Walker& wk = w.walkers[i];
    // Turn towards the walk at the engine agent's angular speed.
    const float vx = ag->vel[0], vz = ag->vel[2];
    // Below 0.1 m/s the direction of the velocity means little, so the heading is kept.
    if (vx * vx + vz * vz > 0.01f) {
      const float want = std::atan2(vx, vz), step = kAngularSpeed * moved;
      // Folds the difference into half a turn either way: from 170 to -170 degrees it gives +20
      // instead of -340. The step then limits it, to 6 degrees when moved is 1/60.
      float delta = std::remainder(want - wk.yaw, 2 * float(M_PI));
      wk.yaw += std::clamp(delta, -step, step);
    }
    btTransform t(btQuaternion(btVector3(0, 1, 0), wk.yaw), btVector3(ag->npos[0], ag->npos[1] + w.agentFeet, ag->npos[2]));
    w.agentBodies[i]->setWorldTransform(t);
    // Chasers halt short of the player, everyone else on the goal.
    if (wk.hasGoal && !wk.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float left = eng::crowdRemainingDistance(*ag, wk.goal);
      // A chaser also drops its crowd target, so its next goal is planned in full. The other case
      // only marks arrival, which lifts the braking cap and lets an unchanged goal be skipped.
      if (s.agents[i].chase && left <= s.chaseStop) {
        w.crowd->resetMoveTarget(w.idx[i]);
        wk.arrived = true;
      } else if (left < 0.05f) {
        wk.arrived = true;
      }
    }
  }

  // Player: what the engine's character controller does for a walk on flat ground: out of
  // anything that overlaps it, one sweep along the walk, one probe for the ground below.
  btVector3 pos = pp;
  for (int pass = 0; pass < kRecoverPasses; ++pass) {
    w.playerProbe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    Overlap o(w.player, &w.playerProbe);
    w.world.contactTest(&w.playerProbe, o);
    if (o.count == 0) break;
    pos += o.push;
  }
  // Moves pos along delta up to the first static solid and returns whether it hit. The cast
  // reaches kSkin further than the move, and a hit stops kSkin short: for 0.083 m the reach is
  // 0.093, and a hit at fraction 0.5 advances about 0.037. The clamp at zero prevents a step
  // backwards when the solid is nearer than the skin.
  auto sweep = [&](btVector3 delta) {
    const float len = delta.length();
    if (len < 1e-6f) return false;
    const btVector3 dir = delta / len, to = pos + delta + dir * kSkin;
    btCollisionWorld::ClosestConvexResultCallback cb(pos, to);
    cb.m_collisionFilterGroup = eng::group::kDynamic;  // sees the static solids
    cb.m_collisionFilterMask = eng::group::kStatic;
    w.world.convexSweepTest(w.playerShape.get(), btTransform(btQuaternion::getIdentity(), pos),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    const float reach = len + kSkin;
    pos += dir * (cb.hasHit() ? std::max(0.0f, cb.m_closestHitFraction * reach - kSkin) : len);
    return cb.hasHit();
  };
  btVector3 dir(ax - pp.x(), 0, az - pp.z());
  if (dir.length2() > 1e-8f) dir.normalize();
  sweep(dir * (s.playerSpeed * dt));
  const btVector3 beforeFall = pos;
  // One step's fall from rest, about 0.0027 m at 9.8 and 60 frames; no falling speed is carried
  // over.
  const float fall = s.gravity * dt * dt;
  // The probe reaches 0.05 m below the fall, so ground just underneath is found and stood on.
  // Without a hit the sweep has moved the whole probe length, so pos is reset and lowered by the
  // fall alone.
  if (!sweep(btVector3(0, -(fall + kGroundProbe), 0))) pos = beforeFall - btVector3(0, fall, 0);
  pt.setOrigin(pos);
  w.player->setWorldTransform(pt);

  // Zero substeps makes Bullet run exactly one step of dt, with no time saved up between frames.
  w.world.stepSimulation(dt, 0, dt);
  // Trigger contacts, as a game would read them.
  int touching = 0;
  for (int m = 0; m < w.dispatcher.getNumManifolds(); ++m) {
    btPersistentManifold* pm = w.dispatcher.getManifoldByIndexInternal(m);
    if (!((pm->getBody0()->getCollisionFlags() | pm->getBody1()->getCollisionFlags()) &
          btCollisionObject::CF_NO_CONTACT_RESPONSE))
      continue;
    // Manifolds also keep points that are near but apart; only a negative distance is a touch.
    for (int k = 0; k < pm->getNumContacts(); ++k) touching += pm->getContactPoint(k).getDistance() < 0;
  }
  benchmark_sink = touching;
}

}  // namespace bench
