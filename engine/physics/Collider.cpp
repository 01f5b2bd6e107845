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
  Vec3 h{std::max(halfExtents.x, 1e-3f), std::max(halfExtents.y, 1e-3f), std::max(halfExtents.z, 1e-3f)};
  return std::make_unique<btBoxShape>(toBt(h));
}

std::unique_ptr<btCollisionShape> capsuleShape(float radius, float height) {
  radius = std::max(radius, 1e-3f);
  return std::make_unique<btCapsuleShape>(radius, std::max(height - 2 * radius, 0.0f));
}

std::unique_ptr<btCollisionShape> meshShape(const MeshRenderer& m, Vec3 s) {
  Vec3 size = scale(absVec(m.size), s);
  switch (m.shape) {
    case MeshShape::Box: return boxShape(size * 0.5f);
    case MeshShape::Sphere: return std::make_unique<btSphereShape>(std::max(maxAbs(size) * 0.5f, 1e-3f));
    case MeshShape::Capsule: return capsuleShape(std::max(size.x, size.z) * 0.5f, size.y);
    case MeshShape::Cylinder:
      return std::make_unique<btCylinderShape>(btVector3(size.x * 0.5f, std::max(size.y * 0.5f, 1e-3f), size.z * 0.5f));
    case MeshShape::Plane: return boxShape({size.x * 0.5f, 0.005f, size.z * 0.5f});
  }
  return boxShape(size * 0.5f);
}
}  // namespace

BuildKey buildKeyOf(const Collider& c, const Collider::Body& b, Vec3 s) {
  BuildKey k;
  k.v[0] = s.x;
  k.v[1] = s.y;
  k.v[2] = s.z;
  k.v[3] = c.center.x + 3 * c.center.y + 7 * c.center.z + (c.isTrigger ? 1000.0f : 0.0f);
  switch (b.shapeType) {
    case ShapeType::Box: {
      Vec3 size = static_cast<const BoxCollider&>(c).size;
      k.v[4] = size.x;
      k.v[5] = size.y;
      k.v[6] = size.z;
      break;
    }
    case ShapeType::Sphere: k.v[4] = static_cast<const SphereCollider&>(c).radius; break;
    case ShapeType::Capsule:
      k.v[4] = static_cast<const CapsuleCollider&>(c).radius;
      k.v[5] = static_cast<const CapsuleCollider&>(c).height;
      break;
    case ShapeType::Mesh:
      if (auto* r = c.object().getComponent<MeshRenderer>()) {
        k.v[4] = r->size.x + 3 * r->size.y + 7 * r->size.z;
        k.v[5] = float(int(r->shape));
        k.v[6] = r->offset.x + 3 * r->offset.y + 7 * r->offset.z;
      }
      break;
  }
  // A dynamic body reads its rigid body's settings when built.
  if (b.rigidbody) k.v[7] = b.rigidbody->mass + (b.rigidbody->isKinematic ? 1e6f : 0) + (b.rigidbody->useGravity ? 2e6f : 0);
  return k;
}

bool buildColliderShape(Collider& c, Collider::Body& b, Vec3 s) {
  s = absVec(s);
  b.shapeOffset = c.center;
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    b.shapeType = ShapeType::Box;
    b.shape = boxShape(scale(absVec(box->size), s) * 0.5f);
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    b.shapeType = ShapeType::Sphere;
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

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* rb = object().getComponent<Rigidbody>();
  return rb && !rb->destroyed() ? rb : nullptr;
}

void Collider::setTrigger(bool trigger) {
  if (trigger == isTrigger) return;
  isTrigger = trigger;
  if (auto* w = body_ ? body_->world : nullptr) {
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
  destroyed_ = true;
  if (auto* w = worldOf()) w->refreshObject(object());
}

void Rigidbody::destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  setEnabled(false);
  if (auto* w = worldOf()) w->refreshObject(object());
}

// ---------------------------------------------------------------- FixedJoint

FixedJoint::FixedJoint() = default;

FixedJoint::~FixedJoint() {
  if (auto* w = worldOf()) w->removeJoint(*this);
}

void FixedJoint::onEnable() {
  if (destroyed_) return;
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
