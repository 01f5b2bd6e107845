#include "BareWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>

#include "engine/physics/PhysicsWorld.h"

namespace bench {

namespace {
volatile int benchmark_sink = 0;  // keeps the trigger scan from being optimised away
}  // namespace

eng::NavGeometry navGeometry(const SceneSpec& s) {
  eng::NavGeometry g;
  const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  g.addBox(s.floor.center.data(), s.floor.half.data(), axes);
  for (const Box& b : s.obstacles) g.addBox(b.center.data(), b.half.data(), axes);
  return g;
}

struct BareWorld::Impl {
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
  std::vector<btRigidBody*> agentBodies;
  eng::NavMeshPtr mesh;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  std::vector<int> idx;
  std::vector<int> patrolLeg;
  std::vector<std::array<float, 3>> goals;
  float playerFeetToCentre = 0;

  Impl(const SceneSpec& s) : spec(s) {}

  btRigidBody* add(btCollisionShape* shape, const btVector3& at, int group, bool trigger, bool kinematic) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    auto b = std::make_unique<btRigidBody>(info);
    if (trigger) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    world.addRigidBody(b.get(), group, eng::group::maskOf(group));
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
  w.world.setForceUpdateAllAabbs(false);
  w.world.setGravity(btVector3(0, -s.gravity, 0));
  auto at = [](const V3& v) { return btVector3(v[0], v[1], v[2]); };
  w.add(w.box(s.floor), at(s.floor.center), eng::group::kStatic, false, false);
  for (const Box& b : s.obstacles) w.add(w.box(b), at(b.center), eng::group::kStatic, false, false);
  for (const Box& b : s.triggers) w.add(w.box(b), at(b.center), eng::group::kStaticTrigger, true, false);
  w.playerShape = std::make_unique<btCapsuleShape>(s.playerRadius, s.playerCylinder);
  w.player = w.add(w.playerShape.get(), at(s.playerStart), eng::group::kKinematic, false, true);
  w.shapes.push_back(std::make_unique<btCapsuleShape>(s.agentRadius, s.agentCylinder));
  btCollisionShape* agentShape = w.shapes.back().get();

  w.mesh = std::move(mesh);
  w.query = dtAllocNavMeshQuery();
  w.query->init(w.mesh.get(), 2048);
  w.crowd = dtAllocCrowd();
  w.crowd->init(1024, 2.0f, w.mesh.get());
  dtObstacleAvoidanceParams p;
  std::memcpy(&p, w.crowd->getObstacleAvoidanceParams(0), sizeof p);
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  w.crowd->setObstacleAvoidanceParams(0, &p);
  const float feet = s.agentCylinder * 0.5f + s.agentRadius;
  for (int i = 0; i < n && i < int(s.agents.size()); ++i) {
    const AgentSpec& a = s.agents[size_t(i)];
    dtCrowdAgentParams ap{};
    ap.radius = s.agentRadius;
    ap.height = feet * 2;
    ap.maxAcceleration = 8;
    ap.maxSpeed = s.agentSpeed;
    ap.collisionQueryRange = ap.radius * 12;
    ap.pathOptimizationRange = ap.radius * 30;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    ap.separationWeight = 2;
    float pos[3] = {a.start[0], a.start[1] - feet, a.start[2]};
    w.idx.push_back(w.crowd->addAgent(pos, &ap));
    w.agentBodies.push_back(w.add(agentShape, at(a.start), eng::group::kKinematic, false, true));
    w.patrolLeg.push_back(1);
    w.goals.push_back({1e9f, 0, 0});
  }
  w.playerFeetToCentre = s.playerCylinder * 0.5f + s.playerRadius;
}

BareWorld::~BareWorld() {
  dtFreeCrowd(impl_->crowd);
  dtFreeNavMeshQuery(impl_->query);
  for (auto& b : impl_->bodies) impl_->world.removeRigidBody(b.get());
}

void BareWorld::frame(float dt) {
  Impl& w = *impl_;
  const SceneSpec& s = w.spec;
  // Player: one sweep towards its aim on the circle.
  btTransform pt = w.player->getWorldTransform();
  btVector3 pp = pt.getOrigin();
  float ax, az;
  circleAim(s, pp.x(), pp.z(), ax, az);
  btVector3 dir(ax - pp.x(), 0, az - pp.z());
  if (dir.length2() > 1e-8f) dir.normalize();
  btVector3 to = pp + dir * (s.playerSpeed * dt);
  btCollisionWorld::ClosestConvexResultCallback cb(pp, to);
  cb.m_collisionFilterGroup = eng::group::kDynamic;  // sees the static solids
  cb.m_collisionFilterMask = eng::group::kStatic;
  w.world.convexSweepTest(w.playerShape.get(), pt, btTransform(pt.getRotation(), to), cb);
  pt.setOrigin(pp.lerp(to, cb.hasHit() ? cb.m_closestHitFraction : 1));
  w.player->setWorldTransform(pt);

  // Agents: re-targeted every step, the same way the engine does it.
  const float half[3] = {2, 4, 2};
  for (size_t i = 0; i < w.idx.size(); ++i) {
    if (w.idx[i] < 0) continue;
    const AgentSpec& a = s.agents[i];
    dtCrowdAgent* ag = w.crowd->getEditableAgent(w.idx[i]);
    float goal[3];
    if (a.chase) {
      goal[0] = pt.getOrigin().x();
      goal[1] = pt.getOrigin().y() - w.playerFeetToCentre;
      goal[2] = pt.getOrigin().z();
    } else {
      const V3& g = w.patrolLeg[i] ? a.patrolB : a.patrolA;
      if (dtVdist2D(ag->npos, g.data()) < s.patrolArrive) w.patrolLeg[i] ^= 1;
      const V3& h = w.patrolLeg[i] ? a.patrolB : a.patrolA;
      dtVcopy(goal, h.data());
    }
    if (dtVdistSqr(goal, w.goals[i].data()) < 1e-6f) continue;
    dtPolyRef ref = 0;
    float nearest[3];
    w.query->findNearestPoly(goal, half, &w.filter, &ref, nearest);
    if (!ref) continue;
    bool moved = false;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && dtVdistSqr(nearest, w.goals[i].data()) < 4.0f) {
      ag->corridor.moveTargetPosition(nearest, w.query, &w.filter);
      if (dtVdist2DSqr(ag->corridor.getTarget(), nearest) < 0.01f) {
        ag->targetRef = ag->corridor.getLastPoly();
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        moved = true;
      }
    }
    if (!moved) w.crowd->requestMoveTarget(w.idx[i], ref, nearest);
    dtVcopy(w.goals[i].data(), goal);
  }
  w.crowd->update(dt, nullptr);
  const float feet = s.agentCylinder * 0.5f + s.agentRadius;
  for (size_t i = 0; i < w.idx.size(); ++i) {
    if (w.idx[i] < 0) continue;
    const dtCrowdAgent* ag = w.crowd->getAgent(w.idx[i]);
    btTransform t(btQuaternion::getIdentity(), btVector3(ag->npos[0], ag->npos[1] + feet, ag->npos[2]));
    w.agentBodies[i]->setWorldTransform(t);
  }
  w.world.stepSimulation(dt, 0, dt);
  // Trigger contacts, as a game would read them.
  int touching = 0;
  for (int m = 0; m < w.dispatcher.getNumManifolds(); ++m) {
    btPersistentManifold* pm = w.dispatcher.getManifoldByIndexInternal(m);
    if (!((pm->getBody0()->getCollisionFlags() | pm->getBody1()->getCollisionFlags()) &
          btCollisionObject::CF_NO_CONTACT_RESPONSE))
      continue;
    for (int k = 0; k < pm->getNumContacts(); ++k) touching += pm->getContactPoint(k).getDistance() < 0;
  }
  benchmark_sink = touching;
}

}  // namespace bench
