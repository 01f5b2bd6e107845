#pragma once
// Internal to engine/physics: the Bullet world behind PhysicsSystem and the
// per-collider bodies. Nothing outside this folder includes it, so no Bullet
// type leaks into the game.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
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
