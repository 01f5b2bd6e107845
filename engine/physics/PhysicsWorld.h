#pragma once
// Internal to engine/physics: the Bullet world behind PhysicsSystem and the
// per-collider bodies. Nothing outside this folder includes it, so no Bullet
// type leaks into the game.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"

namespace eng {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// Broadphase groups. Pairs nothing reports or resolves are filtered out before the
/// narrowphase: static against static, kinematic against static solids or other kinematics.
namespace group {
inline constexpr int kStatic = 1;
inline constexpr int kKinematic = 2;
inline constexpr int kDynamic = 4;
inline constexpr int kStaticTrigger = 8;
inline constexpr int kMovingTrigger = 16;
int maskOf(int group);
}  // namespace group

enum class BodyKind : uint8_t { Static, Kinematic, Dynamic };
enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

/// What a body was built from, so a field changed after the collider was enabled (often right
/// after addComponent) rebuilds it.
struct BuildKey {
  float v[16] = {};
  // Bitwise: this runs for every body every step, and a change is a change (NaN included).
  bool operator==(const BuildKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};

struct Collider::Body {
  Collider* owner = nullptr;
  PhysicsSystem::Impl* world = nullptr;  // cleared when the system goes first
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> body;
  BodyKind kind = BodyKind::Static;
  bool trigger = false;
  int group = 0;
  uint64_t poseKey = 0;  // hash of the transform revisions of the object and its ancestors
  Vec3 shapeOffset;      // shape centre in the object's unscaled local space (center + mesh offset)
  Rigidbody* rigidbody = nullptr;  // the object's rigid body, if any
  ShapeType shapeType = ShapeType::Box;
  const MeshRenderer* mesh = nullptr;  // a mesh collider's renderer: lives as long as the object
  BuildKey built;  // shape and rigid-body settings at build time
};

/// The settings `b` depends on now: shape fields, object scale `s`, centre, trigger flag, rigid
/// body fields.
BuildKey buildKeyOf(const Collider& c, const Collider::Body& b, Vec3 s);

/// Same answer as `buildKeyOf(c, b, scale-at-build) == b.built`, without assembling a key: the
/// step asks this of every body, and nearly always the answer is yes.
inline bool builtAsNow(const Collider& c, const Collider::Body& b) {
  const float* k = b.built.v;
  // Bitwise, like BuildKey: a change is a change (NaN included).
  auto same = [](const float* key, const void* field, size_t floats) {
    return std::memcmp(key, field, floats * sizeof(float)) == 0;
  };
  const float trigger = c.isTrigger ? 1.0f : 0.0f;
  if (!same(k + 3, &c.center, 3) || !same(k + 6, &trigger, 1)) return false;
  switch (b.shapeType) {
    case ShapeType::Box:
      if (!same(k + 7, &static_cast<const BoxCollider&>(c).size, 3)) return false;
      break;
    case ShapeType::Sphere:
      if (!same(k + 7, &static_cast<const SphereCollider&>(c).radius, 1)) return false;
      break;
    case ShapeType::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      if (!same(k + 7, &cap.radius, 1) || !same(k + 8, &cap.height, 1)) return false;
      break;
    }
    case ShapeType::Mesh:
      if (const MeshRenderer* r = b.mesh) {
        const float shape = float(int(r->shape));
        if (!same(k + 7, &r->size, 3) || !same(k + 10, &r->offset, 3) || !same(k + 13, &shape, 1)) return false;
      }
      break;
  }
  if (const Rigidbody* rb = b.rigidbody) {
    const float flags = float((rb->isKinematic ? 1 : 0) | (rb->useGravity ? 2 : 0));
    if (!same(k + 14, &rb->mass, 1) || !same(k + 15, &flags, 1)) return false;
  }
  return true;
}

struct FixedJoint::Constraint {
  std::unique_ptr<btFixedConstraint> joint;
  const btRigidBody* a = nullptr;
  const btRigidBody* b = nullptr;
};

/// Builds the Bullet shape of `c` for the object scale `scale`; false (after an error line) when
/// the collider cannot have one (a mesh collider without a mesh).
bool buildColliderShape(Collider& c, Collider::Body& b, Vec3 scale);

/// Hash of the transform revisions and identities along the parent chain: changes whenever the
/// world pose of `o` may have changed (own or ancestor edit, reparenting).
uint64_t poseKeyOf(const Object& o);

struct PhysicsSystem::Impl {
  explicit Impl(Engine& e);
  ~Impl();

  Engine& engine;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<Collider::Body*> bodies;  // registered, in the world
  // The same bodies by kind: the step visits the many statics with a lean check and gives the
  // few moving ones the full treatment.
  std::vector<Collider::Body*> statics;
  std::vector<Collider::Body*> moving;
  // Statics are re-read only when the engine says their object (or an ancestor) moved, and in
  // the first sync after they were built, when content sets their size right after adding them.
  std::unordered_map<const Object*, std::vector<Collider::Body*>> staticsByObject;
  std::vector<Collider::Body*> freshStatics;
  std::vector<FixedJoint*> joints;
  int64_t syncedFrame = -1;
  double syncedFixedTime = -1;

  using Pair = std::pair<Collider*, Collider*>;  // (trigger, other)
  std::vector<Pair> overlapping;                  // sorted; pairs seen at the last step
  std::vector<Pair> current;                      // scratch for this step
  std::vector<Pair> passedThrough;                // triggers swept by character moves this step
  std::vector<Pair> entered;

  // ---- registration
  void add(Collider& c);
  void remove(Collider& c);
  /// Rebuilds the bodies of every registered collider of `o` (a rigid body or mover came or went).
  void refreshObject(Object& o);
  void addJoint(FixedJoint& j);
  void removeJoint(FixedJoint& j);
  void breakJointsOn(const btRigidBody* b);

  // ---- per step
  /// Moves bodies whose objects moved since the last sync; cheap when nothing changed.
  void syncFromObjects();
  void syncIfStale();
  /// Brings one body up to date with its object and collider; queues `c` in `rebuild` when its
  /// settings changed.
  void syncBody(Collider::Body& b, std::vector<Collider*>& rebuild);
  void buildPendingJoints();
  void writeBackDynamics();
  void collectTriggerEntries();
  void deliverTriggerEntries();
  void step(float dt);

  BodyKind kindFor(const Collider& c) const;
  btTransform worldTransformOf(const Collider::Body& b) const;
};

/// The collider a mover's object shows to triggers: its first enabled non-trigger collider.
Collider* representativeCollider(const Object& o);
/// True when `c` is part of the simulation now.
bool isLive(const Collider& c);

}  // namespace eng
