/*
 * Builds Bullet shapes from collider components and tells the active physics world when colliders,
 * rigid bodies and joints come, go or change. buildColliderShape makes the shape from the
 * component's settings and the object's scale, and buildKeyOf copies those same inputs into a flat
 * key. The component hooks then call the world to add, remove or refresh, and skip that step while
 * no PhysicsSystem is active. Rigidbody and FixedJoint set destroyed_ before they tell the world,
 * so it already sees them as gone.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

namespace {
PhysicsSystem::Impl* worldOf() {
  PhysicsSystem* p = PhysicsSystem::active();
  return p ? &p->impl() : nullptr;
}

float maxAbs(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Bullet keeps a collision margin around convex shapes; shrink boxes by it so a 1 m box is 1 m.
std::unique_ptr<btCollisionShape> boxShape(Vec3 halfExtents) {
  // A zero extent is raised to 0.001, so a flat box still ends up 0.002 thick.
  Vec3 h{std::max(halfExtents.x, 1e-3f), std::max(halfExtents.y, 1e-3f), std::max(halfExtents.z, 1e-3f)};
  return std::make_unique<btBoxShape>(toBt(h));
}

std::unique_ptr<btCollisionShape> capsuleShape(float radius, float height) {
  radius = std::max(radius, 1e-3f);
  return std::make_unique<btCapsuleShape>(radius, std::max(height - 2 * radius, 0.0f));
}

// Expects a scale without negative parts; buildColliderShape has removed the signs. Round shapes
// cannot follow uneven sizes, so they take the larger axis: a sphere of size (1, 2, 1) gets radius
// 1.
std::unique_ptr<btCollisionShape> meshShape(const MeshRenderer& m, Vec3 s) {
  Vec3 size = scale(absVec(m.size), s);
  switch (m.shape) {
    case MeshShape::Box: return boxShape(size * 0.5f);
    case MeshShape::Sphere: return std::make_unique<btSphereShape>(std::max(maxAbs(size) * 0.5f, 1e-3f));
    case MeshShape::Capsule: return capsuleShape(std::max(size.x, size.z) * 0.5f, size.y);
    case MeshShape::Cylinder:
      return std::make_unique<btCylinderShape>(btVector3(size.x * 0.5f, std::max(size.y * 0.5f, 1e-3f), size.z * 0.5f));
    // The plane's own y size is ignored; it becomes a slab 0.01 thick, centred on the plane.
    case MeshShape::Plane: return boxShape({size.x * 0.5f, 0.005f, size.z * 0.5f});
  }
  return boxShape(size * 0.5f);
}
}  // namespace

// Slots 0 to 6 are common to all shapes, 7 to 13 depend on the shape type, and 14 and 15 come from
// the rigid body. The casts trust b.shapeType, so buildColliderShape must have set it for this
// same collider. A new setting that affects the built body needs a slot here too.
BuildKey buildKeyOf(const Collider& c, const Collider::Body& b, Vec3 s) {
  // Plain field copies, no arithmetic: this runs for every body every step.
  BuildKey k;
  k.v[0] = s.x;
  k.v[1] = s.y;
  k.v[2] = s.z;
  k.v[3] = c.center.x;
  k.v[4] = c.center.y;
  k.v[5] = c.center.z;
  k.v[6] = c.isTrigger ? 1.0f : 0.0f;
  switch (b.shapeType) {
    case ShapeType::Box: {
      const Vec3& size = static_cast<const BoxCollider&>(c).size;
      k.v[7] = size.x;
      k.v[8] = size.y;
      k.v[9] = size.z;
      break;
    }
    case ShapeType::Sphere: k.v[7] = static_cast<const SphereCollider&>(c).radius; break;
    case ShapeType::Capsule:
      k.v[7] = static_cast<const CapsuleCollider&>(c).radius;
      k.v[8] = static_cast<const CapsuleCollider&>(c).height;
      break;
    case ShapeType::Mesh:
      if (const MeshRenderer* r = b.mesh) {
        k.v[7] = r->size.x;
        k.v[8] = r->size.y;
        k.v[9] = r->size.z;
        k.v[10] = r->offset.x;
        k.v[11] = r->offset.y;
        k.v[12] = r->offset.z;
        k.v[13] = float(int(r->shape));
      }
      break;
  }
  // A body reads its rigid body's settings when built.
  if (const Rigidbody* rb = b.rigidbody) {
    k.v[14] = rb->mass;
    // Two flags in one number: kinematic adds 1 and gravity adds 2, so both give 3.
    k.v[15] = float((rb->isKinematic ? 1 : 0) | (rb->useGravity ? 2 : 0));
  }
  return k;
}

// Returns false, leaving b.shape untouched, for a mesh collider without a renderer or an unknown
// collider type. The offset it stores is not scaled.
bool buildColliderShape(Collider& c, Collider::Body& b, Vec3 s) {
  // A mirrored object has negative scale, which would otherwise give negative sizes.
  s = absVec(s);
  b.shapeOffset = c.center;
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    b.shapeType = ShapeType::Box;
    b.shape = boxShape(scale(absVec(box->size), s) * 0.5f);
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    b.shapeType = ShapeType::Sphere;
    // The largest axis wins: radius 0.5 under scale (1, 3, 1) gives 1.5.
    b.shape = std::make_unique<btSphereShape>(std::max(sphere->radius * maxAbs(s), 1e-3f));
  } else if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
    b.shapeType = ShapeType::Capsule;
    b.shape = capsuleShape(cap->radius * std::max(s.x, s.z), cap->height * s.y);
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
    b.shapeType = ShapeType::Mesh;
    const MeshRenderer* r = c.object().getComponent<MeshRenderer>();
    mesh->valid_ = r != nullptr;
    if (!r) {
      c.engine().log().error("MeshCollider on '" + c.object().path() +
                             "': the object has no MeshRenderer, so the collider has no shape");
      return false;
    }
    // Kept so that buildKeyOf can read the renderer's size, offset and shape without looking it up
    // again.
    b.mesh = r;
    b.shape = meshShape(*r, s);
    b.shapeOffset = c.center + r->offset;
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- Collider

Collider::Collider() = default;

Collider::~Collider() {
  if (body_ && body_->world) body_->world->remove(*this);
}

// A rigid body marked destroyed may still be found on the object, and counts as absent.
Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = object().getComponent<Rigidbody>();
  return rb && !rb->destroyed() ? rb : nullptr;
}

void Collider::setTrigger(bool trigger) {
  if (trigger == isTrigger) return;
  isTrigger = trigger;
  if (auto* w = body_ ? body_->world : nullptr) {
    // The flag is changed before this so that the body is added again under its new role. Without
    // a body only the flag changes.
    w->remove(*this);
    w->add(*this);
    // The object's dynamic body may have to move to another collider.
    w->refreshObject(object());
  }
}

void Collider::onEnable() {
  if (auto* w = worldOf()) {
    w->add(*this);
    // A dynamic body takes the first solid collider: later ones may change who that is.
    if (attachedRigidbody()) w->refreshObject(object());
  } else if (auto* m = dynamic_cast<MeshCollider*>(this)) {
    // Without a simulation there is no body, but a missing mesh is still an error to report.
    Body probe;
    // The body is thrown away; the call is made for its error message and for setting valid_.
    buildColliderShape(*m, probe, object().lossyScale());
  }
}

void Collider::onDisable() {
  if (body_ && body_->world) body_->world->remove(*this);
}

void Collider::onDestroy() { onDisable(); }

// ---------------------------------------------------------------- Rigidbody

void Rigidbody::onEnable() {
  if (auto* w = worldOf(); w && !destroyed_) w->refreshObject(object());
}

void Rigidbody::onDisable() {
  if (auto* w = worldOf()) w->refreshObject(object());
}

void Rigidbody::onDestroy() {
  // Set first, so attachedRigidbody no longer returns this body while the world refreshes the
  // object.
  destroyed_ = true;
  if (auto* w = worldOf()) w->refreshObject(object());
}

void Rigidbody::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  setEnabled(false);
  // Repeated after setEnabled so the refresh does not depend on that call reaching onDisable, as
  // when the body was already disabled.
  if (auto* w = worldOf()) w->refreshObject(object());
}

// ---------------------------------------------------------------- FixedJoint

FixedJoint::FixedJoint() = default;

// One joint can reach removeJoint several times, through disable, destroy and this destructor, so
// removeJoint has to accept a joint it no longer holds.
FixedJoint::~FixedJoint() {
  if (auto* w = worldOf()) w->removeJoint(*this);
}

void FixedJoint::onEnable() {
  if (destroyed_) return;
  // Records whether a body was connected at the time of enabling, before the world gets the joint.
  heldToBody_ = connectedBody.get() != nullptr;
  if (auto* w = worldOf()) w->addJoint(*this);
}

void FixedJoint::onDisable() {
  if (auto* w = worldOf()) w->removeJoint(*this);
}

void FixedJoint::onDestroy() {
  destroyed_ = true;
  onDisable();
}

void FixedJoint::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  setEnabled(false);
  onDisable();
}

}  // namespace eng
