#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
// Gap kept between the capsule and what it touches, metres. Sweeps that start in contact report a
// hit at once; without the gap a mover grazing a wall would stick to it.
constexpr float kSkin = 0.01f;
// Slide iterations per move: a corner needs two, a third catches the rare wedge.
constexpr int kSlideIterations = 4;
// Extra reach of the ground probe below the feet, metres: keeps walking down slopes and small
// drops grounded instead of falling every other step.
constexpr float kGroundProbe = 0.05f;
// Depenetration passes when the capsule starts inside something (a wall placed onto it).
constexpr int kRecoverPasses = 3;

struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
  Sweep(const Object& self, btVector3 from, btVector3 to, btVector3 dir)
      : ClosestConvexResultCallback(from, to), self(self), dir(dir) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* b = static_cast<const Collider::Body*>(co->getUserPointer());
    return b && &b->owner->object() != &self;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    auto* b = static_cast<Collider::Body*>(r.m_hitCollisionObject->getUserPointer());
    if (b->trigger) {
      triggers.emplace_back(b->owner, r.m_hitFraction);
      return m_closestHitFraction;
    }
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we move away from (or along) do not block: this lets a capsule that touches a
    // wall slide along it or leave it.
    if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }

  const Object& self;
  btVector3 dir;
  std::vector<std::pair<Collider*, float>> triggers;
};

struct Overlap : btCollisionWorld::ContactResultCallback {
  explicit Overlap(const Object& self) : self(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* b = static_cast<const Collider::Body*>(co->getUserPointer());
    return b && !b->trigger && &b->owner->object() != &self;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    float depth = -cp.getDistance();
    if (depth <= 0) return 0;
    // The normal points from the other body to the probe when the probe is body 0.
    btVector3 n = cp.m_normalWorldOnB;
    if (w0->getCollisionObject() != probe) n = -n;
    push += n * (depth + kSkin * 0.5f);
    ++count;
    return 0;
  }
  const Object& self;
  const btCollisionObject* probe = nullptr;
  btVector3 push{0, 0, 0};
  int count = 0;
};
}  // namespace

struct CharacterController::Mover {
  std::unique_ptr<btConvexShape> shape;
  btCollisionObject probe;
  float radius = -1, height = -1;
  Vec3 box{-1, -1, -1};
  float corner = -1;
};

CharacterController::CharacterController() = default;
CharacterController::~CharacterController() = default;

void CharacterController::awake() {
  for (auto& c : object().components())
    if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->isTrigger) return;
  // Like a collider of its own: what triggers and ray casts see of the character.
  if (boxed()) {
    auto& box = object().addComponent<BoxCollider>();
    box.size = boxSize;
    box.center = center;
    return;
  }
  auto& cap = object().addComponent<CapsuleCollider>();
  cap.radius = radius;
  cap.height = height;
  cap.center = center;
}

void CharacterController::onEnable() {
  grounded_ = false;
  fallSpeed_ = 0;
  if (auto* w = PhysicsSystem::active()) w->impl().refreshObject(object());
}

void CharacterController::onDisable() {
  velocity_ = {};
  if (auto* w = PhysicsSystem::active()) w->impl().refreshObject(object());
}

void CharacterController::onDestroy() { mover_.reset(); }

bool CharacterController::simpleMove(Vec3 velocity) {
  float dt = engine().time().deltaTime;
  if (dt <= 0) return grounded_;
  PhysicsSystem* ps = PhysicsSystem::active();
  float g = ps ? ps->gravity.length() : 9.81f;
  fallSpeed_ = grounded_ ? 0 : fallSpeed_ + g * dt;
  Vec3 motion{velocity.x * dt, -fallSpeed_ * dt, velocity.z * dt};
  move(motion);
  if (grounded_) fallSpeed_ = 0;
  velocity_ = {velocity.x, grounded_ ? 0 : -fallSpeed_, velocity.z};
  return grounded_;
}

uint8_t CharacterController::move(Vec3 motion) {
  PhysicsSystem* ps = PhysicsSystem::active();
  if (!isActiveAndEnabled() || !ps) {
    object().setPosition(object().position() + motion);
    return CollidedNone;
  }
  // The world as of the last physics step: agents and placed objects are synced there, before
  // the simulation, so a mover sees them one step later at most.
  PhysicsSystem::Impl& w = ps->impl();
  if (!mover_) mover_ = std::make_unique<Mover>();
  Mover& m = *mover_;
  Vec3 s = object().lossyScale();
  const bool box = boxed();
  if (box) {
    const Vec3 size = scale(Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)), boxSize);
    const float corner = clamp(boxCorner, 0, 0.45f * std::min(size.x, size.z));
    if (size != m.box || corner != m.corner) {
      m.box = size;
      m.corner = corner;
      // The box's lower face is its foot: no rounded cap below it.
      m.radius = 0;
      m.height = size.y;
      const Vec3 h = size * 0.5f;
      if (corner <= 0) {
        m.shape = std::make_unique<btBoxShape>(toBt(h));
      } else {
        // Eight sides round, top and bottom: the box with its upright edges cut.
        auto hull = std::make_unique<btConvexHullShape>();
        // The hull's margin lies outside its points: the points stand that far in, as a box's do.
        const float in = hull->getMargin();
        const float x = h.x - in, z = h.z - in, c = corner;
        const float ring[8][2] = {{x - c, z}, {x, z - c}, {x, c - z}, {x - c, -z},
                                  {c - x, -z}, {-x, c - z}, {-x, z - c}, {c - x, z}};
        for (float y : {in - h.y, h.y - in})
          for (const auto& p : ring) hull->addPoint(btVector3(p[0], y, p[1]), false);
        hull->recalcLocalAabb();
        m.shape = std::move(hull);
      }
      m.probe.setCollisionShape(m.shape.get());
    }
  } else {
    float r = std::max(radius * std::max(std::fabs(s.x), std::fabs(s.z)), 0.01f);
    float h = std::max(height * std::fabs(s.y), 2 * r);
    if (r != m.radius || h != m.height || m.box.x >= 0) {
      m.radius = r;
      m.height = h;
      m.box = {-1, -1, -1};
      m.shape = std::make_unique<btCapsuleShape>(r, h - 2 * r);
      m.probe.setCollisionShape(m.shape.get());
    }
  }

  // A box turns with the heading (never pitches or rolls); its centre is offset along that heading.
  const Quat heading = box ? Quat::euler(0, object().eulerAngles().y, 0) : Quat::identity();
  const Vec3 offset = heading * scale(s, center);
  const Vec3 start = object().position() + offset;
  btVector3 pos = toBt(start);
  const btQuaternion upright = box ? toBt(heading) : btQuaternion::getIdentity();
  uint8_t flags = CollidedNone;
  std::vector<std::pair<Collider*, float>> touchedTriggers;

  // Out of anything that was placed into the capsule since the last move.
  for (int pass = 0; pass < kRecoverPasses; ++pass) {
    m.probe.setWorldTransform(btTransform(upright, pos));
    Overlap o(object());
    o.probe = &m.probe;
    w.world.contactTest(&m.probe, o);
    if (o.count == 0) break;
    pos += o.push;
  }

  const float minGroundY = std::cos(clamp(slopeLimit, 0, 89.9f) * kDegToRad);
  btVector3 lastHitPoint(0, 0, 0);
  auto sweep = [&](btVector3 delta, btVector3* hitNormal) -> float {
    float len = delta.length();
    if (len < 1e-6f) return 1;
    btVector3 dir = delta / len;
    btVector3 to = pos + delta + dir * kSkin;
    Sweep cb(object(), pos, to, dir);
    w.world.convexSweepTest(m.shape.get(), btTransform(upright, pos), btTransform(upright, to), cb);
    float reach = len + kSkin;
    float travelled = cb.hasHit() ? std::max(0.0f, cb.m_closestHitFraction * reach - kSkin) : len;
    for (auto& [trig, f] : cb.triggers)
      if (f * reach <= travelled + kSkin) touchedTriggers.emplace_back(trig, f);
    pos += dir * travelled;
    if (cb.hasHit() && hitNormal) *hitNormal = cb.m_hitNormalWorld.normalized();
    if (cb.hasHit()) lastHitPoint = cb.m_hitPointWorld;
    return cb.hasHit() ? travelled / len : 1;
  };

  // Horizontal part: slide; when something blocks it, try again lifted by the step height (a
  // kerb, a stair) and keep whichever went further. Lifting only on demand saves a sweep a move.
  btVector3 horizontal(motion.x, 0, motion.z);
  auto slide = [&](uint8_t& hitFlags) {
    btVector3 remaining = horizontal;
    for (int i = 0; i < kSlideIterations && remaining.length2() > 1e-12f; ++i) {
      btVector3 n(0, 0, 0);
      float f = sweep(remaining, &n);
      if (f >= 1) break;
      if (n.y() > minGroundY) hitFlags |= CollidedBelow;
      else if (n.y() < -0.7f) hitFlags |= CollidedAbove;
      else hitFlags |= CollidedSides;
      remaining *= (1 - f);
      remaining -= n * remaining.dot(n);
      // Sliding never climbs: a wall's edge must not lift the capsule onto it.
      if (remaining.y() > 0) remaining.setY(0);
    }
  };
  float lifted = 0;
  if (horizontal.length2() > 1e-12f) {
    const btVector3 before = pos;
    const size_t triggersBefore = touchedTriggers.size();
    uint8_t plain = 0;
    slide(plain);
    if (plain != CollidedNone && grounded_ && stepOffset > 0) {
      const btVector3 flat = pos;
      const size_t triggersFlat = touchedTriggers.size();
      pos = before;
      sweep(btVector3(0, stepOffset, 0), nullptr);
      float up = pos.y() - before.y();
      uint8_t high = 0;
      slide(high);
      btVector3 dFlat = flat - before, dHigh = pos - before;
      dFlat.setY(0);
      dHigh.setY(0);
      if (dHigh.length2() > dFlat.length2() + 1e-8f) {
        lifted = up;
        flags |= high;
        touchedTriggers.erase(touchedTriggers.begin() + long(triggersBefore), touchedTriggers.begin() + long(triggersFlat));
      } else {
        pos = flat;
        touchedTriggers.resize(triggersFlat);
        flags |= plain;
      }
    } else {
      flags |= plain;
    }
  }

  // Vertical part and the ground probe.
  float down = lifted - motion.y;  // > 0 when going down
  if (motion.y > 0) {
    btVector3 n(0, 0, 0);
    if (sweep(btVector3(0, motion.y, 0), &n) < 1) flags |= CollidedAbove;
    down = lifted;
  }
  bool grounded = false;
  float probe = std::max(down, 0.0f) + kGroundProbe;
  {
    btVector3 before = pos;
    btVector3 n(0, 0, 0);
    float f = sweep(btVector3(0, -probe, 0), &n);
    // Resting on a step's edge gives a tilted normal, yet the capsule stands: a contact under the
    // centre of its lower cap is ground too.
    float capCentreY = pos.y() - (m.height * 0.5f - m.radius);
    // A box has no cap: a touch in the lowest few centimetres is under its foot.
    bool underCap = box ? lastHitPoint.y() < capCentreY + 0.05f : lastHitPoint.y() < capCentreY - 0.5f * m.radius;
    if (f < 1 && (n.y() > minGroundY || (underCap && n.y() > 0))) {
      grounded = true;
      flags |= CollidedBelow;
    } else if (f >= 1) {
      // Nothing within reach: only move down by what was asked, the probe's extra is not motion.
      pos = before - btVector3(0, std::max(down, 0.0f), 0);
    }
  }
  grounded_ = grounded;

  Vec3 end = toVec(pos);
  object().setPosition(end - offset);
  float dt = engine().time().deltaTime;
  if (dt > 0) velocity_ = (end - start) / dt;

  if (!touchedTriggers.empty()) {
    if (Collider* self = representativeCollider(object()))
      for (auto& [trig, f] : touchedTriggers) w.passedThrough.emplace_back(trig, self);
  }
  return flags;
}

}  // namespace eng
