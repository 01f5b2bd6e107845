/*
 * Keeps a Bullet world in agreement with the scene's colliders, bodies and joints, and answers
 * ray, sweep and overlap queries against it. A physics step brings moved or edited objects into
 * the world, forms waiting joints, simulates, copies dynamic poses and velocities back, and
 * reports new trigger overlaps last. A Collider::Body belongs to its collider; the world side
 * holds raw pointers to it in several lists, which add and remove must keep in agreement. The pose
 * key and build key stored in a body tell a sync whether to leave it, move it or build it anew.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

// Bullet's default pair test wants each side's mask to hold the other's group, so the table must
// stay symmetric: kStatic lists kDynamic, and kDynamic (through the default case) lists kStatic.
// Static against static, static against kinematic and static against static trigger are left out,
// so no contacts are computed for those pairs.
int group::maskOf(int g) {
  constexpr int kAll = kStatic | kKinematic | kDynamic | kStaticTrigger | kMovingTrigger;
  switch (g) {
    case kStatic: return kDynamic | kMovingTrigger;
    case kKinematic: return kDynamic | kStaticTrigger | kMovingTrigger;
    case kStaticTrigger: return kKinematic | kDynamic | kMovingTrigger;
    default: return kAll;
  }
}

// Hashes the transform revision and address of the object and of its ancestors up to the root. A
// move of a parent or a change of parent therefore changes the key even when the object's own
// transform is untouched. Keys are compared for equality; their order means nothing.
uint64_t poseKeyOf(const Object& o) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (const Object* p = &o; p; p = p->parent()) {
    h ^= p->transformRevision() + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= uint64_t(reinterpret_cast<uintptr_t>(p)) + (h << 6) + (h >> 2);
  }
  return h;
}

// Requires a body as well as active state, so a collider that failed to build or was removed from
// the world doesn't count as live.
bool isLive(const Collider& c) { return c.body_ && c.isActiveAndEnabled() && !c.object().destroyRequested(); }

// Component order decides: the first enabled, non-trigger collider wins, and mesh colliders that
// are not valid are passed over. kindFor and simulatedBodyOf both rely on this choice, so a joint
// attaches to the same collider that was made dynamic. The result may still have no body.
Collider* representativeCollider(const Object& o) {
  for (auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (!c || c->isTrigger || !c->enabled()) continue;
    if (auto* m = dynamic_cast<MeshCollider*>(c); m && !m->valid()) continue;
    return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- system

PhysicsSystem::PhysicsSystem(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsSystem::~PhysicsSystem() = default;

// Returns null while no engine is active, so callers must check.
PhysicsSystem* PhysicsSystem::active() {
  Engine* e = Engine::active();
  return e ? e->system<PhysicsSystem>() : nullptr;
}

// Gravity is copied in on each step, so a write to the public field takes effect at the next one.
void PhysicsSystem::physicsStep(float dt) {
  impl_->world.setGravity(toBt(gravity));
  impl_->step(dt);
}

size_t PhysicsSystem::colliderCount() const { return impl_->bodies.size(); }

namespace {
// Replaces Bullet's own group test without calling it, so collision groups have no say in ray
// casts; trigger state and layer decide. A mask of 5 (bits 0 and 2) accepts layers 0 and 2 and
// rejects layer 1.
struct RayFilter : btCollisionWorld::ClosestRayResultCallback {
  RayFilter(const btVector3& from, const btVector3& to, LayerMask m) : ClosestRayResultCallback(from, to), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* b = static_cast<const Collider::Body*>(co->getUserPointer());
    if (!b || b->trigger) return false;
    int layer = b->owner->object().layer();
    // The range check comes first because shifting a 32-bit mask by a negative amount or by 32 or
    // more is undefined.
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
  }
  LayerMask mask;
};

// The test shared by sweeps and overlap checks, with the same rules as RayFilter. An object
// without a user pointer has no collider behind it and is skipped.
bool onMask(const btCollisionObject* co, LayerMask mask) {
  auto* b = static_cast<const Collider::Body*>(co->getUserPointer());
  if (!b || b->trigger) return false;
  int layer = b->owner->object().layer();
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

struct SweepFilter : btCollisionWorld::ClosestConvexResultCallback {
  SweepFilter(const btVector3& from, const btVector3& to, LayerMask m) : ClosestConvexResultCallback(from, to), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return onMask(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
  }
  LayerMask mask;
};

struct TouchFilter : btCollisionWorld::ContactResultCallback {
  explicit TouchFilter(LayerMask m) : mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return onMask(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet also reports near contacts with a positive gap; a negative distance means real
    // overlap. Surfaces that merely touch, at distance 0, don't count.
    if (cp.getDistance() < 0) touching = true;
    return 0;
  }
  LayerMask mask;
  bool touching = false;
};
}  // namespace

// Writes to `hit` only when it returns true. The negated comparisons also turn away NaN for the
// radius and the distance.
bool PhysicsSystem::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                               LayerMask mask) {
  Vec3 dir = direction.normalized();
  if (mask == 0 || dir == Vec3{} || !(maxDistance > 0) || !(radius > 0)) return false;
  // Starting inside something is a hit at once: the sweep itself would pass through from inside.
  if (checkSphere(origin, radius, mask)) {
    // The overlap test doesn't say what it touched, so `hit.collider` is null although the call
    // returns true; callers must check it before use. The point is the ball's centre and the
    // normal faces back along the sweep.
    hit.point = origin;
    hit.normal = -dir;
    hit.distance = 0;
    hit.collider = nullptr;
    return true;
  }
  // No sync is needed before the sweep, because checkSphere above has already done one. If that
  // call moves or goes, this function needs its own.
  float reach = std::min(maxDistance, 1.0e4f);
  btSphereShape ball(radius);
  btVector3 from = toBt(origin), to = toBt(origin + dir * reach);
  SweepFilter cb(from, to, mask);
  impl_->world.convexSweepTest(&ball, btTransform(btQuaternion::getIdentity(), from),
                               btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.hasHit()) return false;
  auto* b = static_cast<const Collider::Body*>(cb.m_hitCollisionObject->getUserPointer());
  hit.point = toVec(cb.m_hitPointWorld);
  hit.normal = toVec(cb.m_hitNormalWorld).normalized();
  // The fraction is relative to the clamped reach, not to maxDistance: with maxDistance 50000 the
  // reach is 10000, and a fraction of 0.25 gives 2500 metres.
  hit.distance = cb.m_closestHitFraction * reach;
  hit.collider = b->owner;
  return true;
}

// Syncs first, so objects moved since the last step are tested where they are now. The probe is a
// temporary object that is never added to the world, so it leaves no trace in later steps.
bool PhysicsSystem::checkSphere(Vec3 centre, float radius, LayerMask mask) {
  if (mask == 0 || !(radius > 0)) return false;
  impl_->syncFromObjects();
  btSphereShape ball(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&ball);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
  TouchFilter cb(mask);
  impl_->world.contactTest(&probe, cb);
  return cb.touching;
}

// Leaves `hit` untouched when it returns false. A direction that normalizes to zero, an empty mask
// or a distance that is not above 0 counts as a miss.
bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask) {
  Vec3 dir = direction.normalized();
  if (mask == 0 || dir == Vec3{} || !(maxDistance > 0)) return false;
  // Bullet needs a finite segment; 10 km is far beyond any level.
  float reach = std::min(maxDistance, 1.0e4f);
  // Game code may have placed something since the last step; a sync with nothing moved is cheap.
  impl_->syncFromObjects();
  btVector3 from = toBt(origin), to = toBt(origin + dir * reach);
  RayFilter cb(from, to, mask);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  auto* b = static_cast<const Collider::Body*>(cb.m_collisionObject->getUserPointer());
  hit.point = toVec(cb.m_hitPointWorld);
  hit.normal = toVec(cb.m_hitNormalWorld).normalized();
  hit.distance = cb.m_closestHitFraction * reach;
  hit.collider = b->owner;
  return true;
}

// ---------------------------------------------------------------- world

PhysicsSystem::Impl::Impl(Engine& e) : engine(e) {
  // Static colliders get their bounds refreshed when they move, so the per-step bounds pass
  // only needs to visit moving bodies.
  world.setForceUpdateAllAabbs(false);
}

// Constraints go before the bodies they refer to. The bodies themselves are owned by their
// colliders and may outlive this object, so they are only taken out of the world and their back
// pointer is cleared.
PhysicsSystem::Impl::~Impl() {
  for (FixedJoint* j : joints)
    if (j->constraint_) {
      world.removeConstraint(j->constraint_->joint.get());
      j->constraint_.reset();
    }
  for (Collider::Body* b : bodies) {
    world.removeRigidBody(b->body.get());
    b->world = nullptr;
  }
}

// The order matters: joints need the bodies that the sync builds, trigger entries need the
// contacts of the finished simulation, and handlers run last because they may move, disable or
// destroy what the earlier stages work on.
void PhysicsSystem::Impl::step(float dt) {
  syncFromObjects();
  buildPendingJoints();
  // Zero substeps makes Bullet advance once by exactly dt, with no splitting or interpolation of
  // its own; the engine's physics step already sets the pace.
  world.stepSimulation(dt, 0, dt);
  writeBackDynamics();
  collectTriggerEntries();
  syncedFrame = engine.time().frameCount;
  syncedFixedTime = engine.time().fixedTime;
  deliverTriggerEntries();
}

// Cheap variant that trusts a sync made at the same frame and fixed time. Both are compared
// because fixed time can advance within one frame. A move made after that sync goes unseen here,
// which is why raycast and checkSphere call syncFromObjects directly.
void PhysicsSystem::Impl::syncIfStale() {
  if (syncedFrame == engine.time().frameCount && syncedFixedTime == engine.time().fixedTime) return;
  syncFromObjects();
}

void PhysicsSystem::Impl::syncFromObjects() {
  syncedFrame = engine.time().frameCount;
  syncedFixedTime = engine.time().fixedTime;
  // Rebuilding is put off until the loops are done, because remove and add edit `moving`, which is
  // being walked below.
  std::vector<Collider*> rebuild;
  // Most bodies are placed scenery that never moves: only those the engine saw move (with
  // their children) and those just built are looked at, and only a changed one takes the full path.
  std::vector<Collider::Body*> check;
  // Swapping empties the list, so statics rebuilt further down land in it again and get their
  // second look at the next sync.
  check.swap(freshStatics);
  std::vector<const Object*> stack;
  // Walks down from each moved object, since a child's world pose changes with its parent's though
  // the child itself was not moved.
  for (const Object* moved : engine.takeMovedObjects()) {
    stack.push_back(moved);
    while (!stack.empty()) {
      const Object* o = stack.back();
      stack.pop_back();
      if (auto it = staticsByObject.find(o); it != staticsByObject.end())
        check.insert(check.end(), it->second.begin(), it->second.end());
      stack.insert(stack.end(), o->children().begin(), o->children().end());
    }
  }
  // A static is found twice when both it and its parent moved. Sorting by address brings
  // duplicates together so that unique can drop them.
  std::sort(check.begin(), check.end());
  check.erase(std::unique(check.begin(), check.end()), check.end());
  for (Collider::Body* b : check) {
    if (b->poseKey == poseKeyOf(b->owner->object()) && builtAsNow(*b->owner, *b)) continue;
    syncBody(*b, rebuild);
  }
  for (Collider::Body* b : moving) syncBody(*b, rebuild);
  for (Collider* c : rebuild) {
    remove(*c);
    add(*c);
  }
}

// Has three outcomes: changed settings or scale queue a rebuild, an unchanged pose passes on at
// most a new velocity, and a changed pose moves the existing body.
void PhysicsSystem::Impl::syncBody(Collider::Body& b, std::vector<Collider*>& rebuild) {
  Collider& c = *b.owner;
  Object& o = c.object();
  uint64_t key = poseKeyOf(o);
  // Scale only changes with the pose key; the other settings are plain fields checked each step.
  if (key == b.poseKey ? !builtAsNow(c, b) : !(buildKeyOf(c, b, o.lossyScale()) == b.built)) {
    rebuild.push_back(&c);
    return;
  }
  if (key == b.poseKey) {
    // writeBackDynamics leaves both velocities equal, so a difference means game code wrote one.
    // If both were (0, 0, 3) and the game sets (0, 5, 3), the new value goes to Bullet, and the
    // body is woken because a sleeping one would not move.
    if (b.kind == BodyKind::Dynamic && !(b.rigidbody->velocity == b.rigidbody->lastVelocity_)) {
      b.body->setLinearVelocity(toBt(b.rigidbody->velocity));
      b.body->activate(true);
    }
    return;
  }
  b.poseKey = key;
  btTransform t = worldTransformOf(b);
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  // The per-step bounds pass leaves statics out, so without this refresh queries and contacts
  // would go on looking for the body at its old place.
  if (b.kind == BodyKind::Static) {
    world.updateSingleAabb(b.body.get());
  } else if (b.kind == BodyKind::Dynamic) {
    // Placed by game code: a teleport, not a push.
    b.body->setLinearVelocity(toBt(b.rigidbody->velocity));
    b.body->activate(true);
  }
}

// The body's origin is the shape's centre, not the object's origin; writeBackDynamics undoes this
// offset and must change along with it.
btTransform PhysicsSystem::Impl::worldTransformOf(const Collider::Body& b) const {
  const Object& o = b.owner->object();
  return btTransform(toBt(o.rotation()), toBt(o.transformPoint(b.shapeOffset)));
}

// Sleeping bodies are skipped, as their pose has not changed.
void PhysicsSystem::Impl::writeBackDynamics() {
  for (Collider::Body* b : moving) {
    if (b->kind != BodyKind::Dynamic || !b->body->isActive()) continue;
    Object& o = b->owner->object();
    const btTransform& t = b->body->getWorldTransform();
    Quat q = toQuat(t.getRotation());
    o.setRotation(q);
    // Takes the scaled and turned shape offset off again. With no rotation, scale 2 and offset (0,
    // 0.9, 0), a body at (10, 1.8, 0) puts the object at (10, 0, 0).
    o.setPosition(toVec(t.getOrigin()) - q * scale(o.lossyScale(), b->shapeOffset));
    // The key is taken after the writes, so the next sync doesn't mistake the simulation's own
    // motion for a teleport by game code.
    b->poseKey = poseKeyOf(o);
    Vec3 v = toVec(b->body->getLinearVelocity());
    b->rigidbody->velocity = v;
    b->rigidbody->lastVelocity_ = v;
  }
}

// ---------------------------------------------------------------- trigger entries

void PhysicsSystem::Impl::collectTriggerEntries() {
  current.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* a = m->getBody0();
    const btCollisionObject* b = m->getBody1();
    bool ta = a->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    bool tb = b->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!ta && !tb) continue;
    // Broadphase bounds overlap long before rotated shapes do: only real penetration counts.
    bool touching = false;
    for (int k = 0; k < m->getNumContacts() && !touching; ++k) touching = m->getContactPoint(k).getDistance() < 0;
    if (!touching) continue;
    auto* ba = static_cast<Collider::Body*>(a->getUserPointer());
    auto* bb = static_cast<Collider::Body*>(b->getUserPointer());
    // Colliders on the same object don't report to each other.
    if (&ba->owner->object() == &bb->owner->object()) continue;
    // The trigger goes first in the pair. When both are triggers, body 0's collider takes that
    // place and one pair is enough, since delivery tells both objects.
    if (ta) current.emplace_back(ba->owner, bb->owner);
    else current.emplace_back(bb->owner, ba->owner);
  }
  // Pairs in passedThrough count as overlaps for this one step. One that also has a contact
  // manifold is merged by the sort and unique below.
  current.insert(current.end(), passedThrough.begin(), passedThrough.end());
  passedThrough.clear();
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());
  entered.clear();
  // Both inputs must be sorted. If the last step held pair A and this one holds A and B, only B is
  // entered; a pair that parts and meets again is reported again.
  std::set_difference(current.begin(), current.end(), overlapping.begin(), overlapping.end(),
                      std::back_inserter(entered));
  overlapping.swap(current);
}

namespace {
void reportTo(Object& receiver, Collider& other) {
  // Index loop: a handler may add components to its object.
  for (size_t i = 0; i < receiver.components().size(); ++i) {
    // Checked before each component, so once a handler deactivates or destroys the receiver, its
    // remaining components hear nothing.
    if (!receiver.activeInHierarchy() || receiver.destroyRequested()) return;
    Component* c = receiver.components()[i].get();
    if (c->enabled()) c->onTriggerEnter(other);
  }
}
}  // namespace

void PhysicsSystem::Impl::deliverTriggerEntries() {
  // Handlers may deactivate or destroy either side: each report re-checks both. Destruction is
  // deferred to the end of the frame, so the pointers stay valid for the whole step.
  std::vector<Pair> batch;
  batch.swap(entered);
  for (auto [trigger, other] : batch) {
    // Pairs hold colliders rather than bodies, so one that was rebuilt by an earlier handler still
    // gets its report, while one that was disabled drops out.
    if (!isLive(*trigger) || !isLive(*other)) continue;
    reportTo(trigger->object(), *other);
    if (!isLive(*trigger) || !isLive(*other)) continue;
    reportTo(other->object(), *trigger);
  }
}

// ---------------------------------------------------------------- registration

BodyKind PhysicsSystem::Impl::kindFor(const Collider& c) const {
  const Object& o = c.object();
  if (Rigidbody* rb = c.attachedRigidbody(); rb && rb->isActiveAndEnabled()) {
    if (!rb->isKinematic && !c.isTrigger && representativeCollider(o) == &c) return BodyKind::Dynamic;
    return BodyKind::Kinematic;
  }
  if (auto* cc = o.getComponent<CharacterController>(); cc && cc->isActiveAndEnabled()) return BodyKind::Kinematic;
  return BodyKind::Static;
}

// Does nothing for a collider that already has a body, is inactive or is about to be destroyed.
// When no shape can be built, the collider simply stays out of the world.
void PhysicsSystem::Impl::add(Collider& c) {
  if (c.body_ || !c.isActiveAndEnabled() || c.object().destroyRequested()) return;
  auto b = std::make_unique<Collider::Body>();
  b->owner = &c;
  b->world = this;
  if (!buildColliderShape(c, *b, c.object().lossyScale())) return;
  b->kind = kindFor(c);
  b->trigger = c.isTrigger;
  float mass = 0;
  btVector3 inertia(0, 0, 0);
  b->rigidbody = c.attachedRigidbody();
  // Dynamic implies a rigid body, since kindFor returns it for no other case; for the other kinds
  // the pointer may be null.
  if (b->kind == BodyKind::Dynamic) {
    // Bullet treats mass 0 as immovable, so a mass of 0 or less is raised to 0.001 kg to keep the
    // body dynamic.
    mass = std::max(b->rigidbody->mass, 1e-3f);
    b->shape->calculateLocalInertia(mass, inertia);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
  info.m_startWorldTransform = worldTransformOf(*b);
  b->body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *b->body;
  // Queries and trigger collection find their way back to the collider through this pointer.
  body.setUserPointer(b.get());
  if (b->trigger) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b->kind == BodyKind::Kinematic)
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  // physicsStep sets the world's gravity on each step, which would overwrite the zero gravity
  // given to this body below if the flag were not set.
  if (b->kind == BodyKind::Dynamic && !b->rigidbody->useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (b->trigger) b->group = b->kind == BodyKind::Static ? group::kStaticTrigger : group::kMovingTrigger;
  else b->group = b->kind == BodyKind::Static ? group::kStatic
                  : b->kind == BodyKind::Kinematic ? group::kKinematic : group::kDynamic;
  world.addRigidBody(&body, b->group, group::maskOf(b->group));
  if (b->kind == BodyKind::Dynamic) {
    if (!b->rigidbody->useGravity) body.setGravity(btVector3(0, 0, 0));
    body.setLinearVelocity(toBt(b->rigidbody->velocity));
    b->rigidbody->lastVelocity_ = b->rigidbody->velocity;
  } else if (b->kind == BodyKind::Kinematic) {
    // Must follow addRigidBody, which can put a massless body to sleep. A sleeping kinematic body
    // would miss contacts with static triggers and resting bodies.
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
  // Records the state the body was built from; syncBody compares against it to notice later edits.
  b->poseKey = poseKeyOf(c.object());
  b->built = buildKeyOf(c, *b, c.object().lossyScale());
  bodies.push_back(b.get());
  (b->kind == BodyKind::Static ? statics : moving).push_back(b.get());
  if (b->kind == BodyKind::Static) {
    staticsByObject[&c.object()].push_back(b.get());
    // Queued for one more comparison at the next sync, which picks up a size set just after the
    // collider was added.
    freshStatics.push_back(b.get());
  }
  // Handing over the unique_ptr leaves the Body at the same address, so the raw pointers stored
  // above stay valid.
  c.body_ = std::move(b);
}

// Undoes add and does nothing without a body. The lists are chosen by the kind stored at build
// time, so that field must not change while the body exists.
void PhysicsSystem::Impl::remove(Collider& c) {
  if (!c.body_) return;
  Collider::Body* b = c.body_.get();
  // Must come first: a constraint left in the world would refer to a freed body.
  breakJointsOn(b->body.get());
  world.removeRigidBody(b->body.get());
  std::erase(bodies, b);
  std::erase(b->kind == BodyKind::Static ? statics : moving, b);
  if (b->kind == BodyKind::Static) {
    if (auto it = staticsByObject.find(&c.object()); it != staticsByObject.end()) {
      std::erase(it->second, b);
      if (it->second.empty()) staticsByObject.erase(it);
    }
    std::erase(freshStatics, b);
  }
  // Drops pairs that would otherwise keep a pointer to a collider that may be gone. One that comes
  // back while still touching is therefore reported as a new entry.
  std::erase_if(overlapping, [&](const Pair& p) { return p.first == &c || p.second == &c; });
  std::erase_if(passedThrough, [&](const Pair& p) { return p.first == &c || p.second == &c; });
  c.body_.reset();
}

// Builds the object's bodies anew so that kindFor decides again, for instance when a static box
// should become dynamic. Colliders without a body are not picked up. Joints on the removed bodies
// break and can form again in the next step.
void PhysicsSystem::Impl::refreshObject(Object& o) {
  std::vector<Collider*> mine;
  for (auto& comp : o.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->body_) mine.push_back(c);
  for (Collider* c : mine) remove(*c);
  for (Collider* c : mine) add(*c);
}

// ---------------------------------------------------------------- joints

void PhysicsSystem::Impl::addJoint(FixedJoint& j) {
  // Only registers the joint, and a second call has no effect; buildPendingJoints makes the
  // constraint once the bodies exist.
  if (std::find(joints.begin(), joints.end(), &j) == joints.end()) joints.push_back(&j);
}

void PhysicsSystem::Impl::removeJoint(FixedJoint& j) {
  if (j.constraint_) world.removeConstraint(j.constraint_->joint.get());
  j.constraint_.reset();
  std::erase(joints, &j);
}

// The joint stays registered, so buildPendingJoints tries it again. It then holds the bodies at
// their pose of that later moment, not at the one it had before.
void PhysicsSystem::Impl::breakJointsOn(const btRigidBody* body) {
  for (FixedJoint* j : joints)
    if (j->constraint_ && (j->constraint_->a == body || j->constraint_->b == body)) {
      world.removeConstraint(j->constraint_->joint.get());
      j->constraint_.reset();  // forms again once both bodies are back
    }
}

namespace {
/// The simulated body that stands for `o`'s rigid body, or nullptr while there is none.
btRigidBody* simulatedBodyOf(const Object& o) {
  for (auto& comp : o.components()) {
    auto* rb = dynamic_cast<Rigidbody*>(comp.get());
    if (!rb) continue;
    // The first Rigidbody on the object decides; a later one is not tried when this one is
    // destroyed or inactive.
    if (rb->destroyed() || !rb->isActiveAndEnabled()) return nullptr;
    Collider* c = representativeCollider(o);
    return c && c->body_ ? c->body_->body.get() : nullptr;
  }
  return nullptr;
}
}  // namespace

// Tries again on each step for joints without a constraint, so a joint may wait any number of
// steps for its bodies.
void PhysicsSystem::Impl::buildPendingJoints() {
  for (FixedJoint* j : joints) {
    if (j->constraint_ || j->destroyed() || !j->isActiveAndEnabled()) continue;
    btRigidBody* a = simulatedBodyOf(j->object());
    if (!a) continue;
    btRigidBody* b = nullptr;
    if (Rigidbody* other = j->connectedBody.get()) {
      b = simulatedBodyOf(other->object());
      if (!b) continue;
    } else if (j->heldToBody_) {
      continue;  // its partner is gone: the joint does not fall back to holding to the world
    } else {
      // Bullet's shared immovable body stands in for the world. Its pose is the identity, so inB
      // below becomes a's world pose.
      b = &btTypedConstraint::getFixedBody();
    }
    btTransform inA = btTransform::getIdentity();
    // Expresses a's pose in b's space, so both frames coincide at the start and nothing jumps.
    // With a at (0, 3, 0) and b at (0, 1, 0), both unrotated, inB is a shift of (0, 2, 0).
    btTransform inB = b->getWorldTransform().inverse() * a->getWorldTransform();
    auto con = std::make_unique<FixedJoint::Constraint>();
    con->joint = std::make_unique<btFixedConstraint>(*a, *b, inA, inB);
    con->a = a;
    con->b = b;
    // The second argument turns off collisions between the two joined bodies, which could
    // otherwise push against the joint where they overlap.
    world.addConstraint(con->joint.get(), true);
    a->activate(true);
    j->constraint_ = std::move(con);
  }
}

}  // namespace eng
