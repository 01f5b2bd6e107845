#pragma once
// Colliders, triggers, rigid bodies, joints, ray casts and the character mover
// (Bullet underneath). Colliders follow their object's transform and active
// state; the PhysicsSystem steps the world in the engine's physics step and
// reports trigger entries to the components of both objects.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace eng {

class Engine;
class Rigidbody;

/// Bit set of layers (bit n = layer n).
using LayerMask = uint32_t;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

/// A collider without a rigidbody is placed scenery: its shape is read when it is enabled (and
/// in the step after, so content may size it right after adding it) and again whenever its
/// object or an ancestor moves; to reshape placed scenery later, disable and enable it.
class Collider : public Component {
 public:
  /// A trigger reports entries and blocks nothing; ray casts skip triggers.
  bool isTrigger = false;
  /// Centre of the shape in the object's local space.
  Vec3 center;
  /// The rigid body on this object, if any.
  Rigidbody* attachedRigidbody() const;
  void setTrigger(bool trigger);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  /// Internal: the physics body of this collider.
  struct Body;
  std::unique_ptr<Body> body_;
  Collider();
  ~Collider() override;
};

/// Box of full extents `size` (metres), scaled by the object's scale.
class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
};

/// Upright capsule: `height` is the full height including the caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
};

/// The shape of the MeshRenderer on the same object. Adding one to an object without a
/// MeshRenderer fails: `valid()` is false and the collider takes no part.
class MeshCollider : public Collider {
 public:
  bool valid() const { return valid_; }
  bool valid_ = true;
};

/// Makes the colliders of its object move: a dynamic body is simulated (forces, gravity, contacts)
/// and drives the object's transform; a kinematic one follows the transform and pushes dynamic ones.
/// A dynamic body takes its shape from the first non-trigger collider of the object; further
/// colliders on it follow as kinematic shapes.
class Rigidbody : public Component {
 public:
  /// kg; read when the body enters the simulation.
  float mass = 1;
  /// Kinematic bodies are moved by their transform, not by forces.
  bool isKinematic = false;
  bool useGravity = true;
  /// Linear velocity, m/s: written by the simulation each step; set it to push the body.
  Vec3 velocity;

  /// Removes the body from the simulation for good, as destroying the component would: its
  /// colliders become static and joints holding it break. The component stays on the object,
  /// disabled and inert (`destroyed()`).
  void destroy();
  bool destroyed() const { return destroyed_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  bool destroyed_ = false;
  Vec3 lastVelocity_;  // what the simulation last wrote, to tell a game write apart
};

/// Holds this object's rigid body to `connectedBody` (or to the world) at their pose of the moment
/// the joint forms (first step where both bodies are simulated).
class FixedJoint : public Component {
 public:
  Ref<Rigidbody> connectedBody;

  /// Breaks the joint for good; the component stays, disabled and inert (`destroyed()`).
  void destroy();
  bool destroyed() const { return destroyed_; }
  /// True while the joint holds its bodies in the simulation.
  bool formed() const { return constraint_ != nullptr; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  FixedJoint();
  ~FixedJoint() override;

  struct Constraint;
  std::unique_ptr<Constraint> constraint_;
  bool destroyed_ = false;
  bool heldToBody_ = false;  // enabled with a connected body: never falls back to the world
};

enum CollisionFlags : uint8_t { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

/// Upright capsule (or box) mover that slides along colliders; the object's own colliders are ignored.
/// Triggers see the mover through its object's first non-trigger collider; when the object has
/// none, the controller adds a CapsuleCollider of its own size when it is created.
class CharacterController : public Component {
 public:
  float radius = 0.3f;
  float height = 1.8f;
  /// Centre of the capsule above the object's origin.
  Vec3 center{0, 0.9f, 0};
  /// Highest step it climbs, metres.
  float stepOffset = 0.3f;
  /// Steepest walkable slope, degrees.
  float slopeLimit = 45;
  /// When all three are above 0: the mover is an upright box of this size (metres, across x up
  /// x along), turned with the object's heading, instead of the capsule. A vehicle's square nose
  /// and corners meet a wall or post where they are; a capsule that wide is a ball that rolls
  /// round corners and lets the nose sink into walls. `radius` and `height` are then unused.
  Vec3 boxSize{0, 0, 0};
  /// The box's four upright edges cut away at 45 degrees by this much, metres: a post or wall end
  /// that only catches a corner turns the mover aside instead of stopping it.
  float boxCorner = 0;
  bool boxed() const { return boxSize.x > 0 && boxSize.y > 0 && boxSize.z > 0; }

  /// Moves at `velocity` (m/s, vertical part ignored) over the current step, with gravity.
  bool simpleMove(Vec3 velocity);
  /// Moves by `motion` (metres) with collisions, no gravity.
  uint8_t move(Vec3 motion);
  bool isGrounded() const { return grounded_; }
  /// Velocity of the last move, m/s.
  Vec3 velocity() const { return velocity_; }

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  struct Mover;
  std::unique_ptr<Mover> mover_;
  bool grounded_ = false;
  Vec3 velocity_;
  float fallSpeed_ = 0;
  CharacterController();
  ~CharacterController() override;
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
};

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(Engine& engine);
  ~PhysicsSystem() override;
  static PhysicsSystem* active();

  /// Gravity, m/s^2.
  Vec3 gravity{0, -9.81f, 0};

  void physicsStep(float dt) override;
  /// Nearest non-trigger collider on a layer in `mask` along the ray, within `maxDistance`
  /// (metres; `direction` need not be unit length). Colliders of inactive objects take no part.
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask = kAllLayers);
  /// A ball of `radius` swept from `origin` along `direction`: the first non-trigger collider on a
  /// layer in `mask` it touches within `maxDistance`. `hit.distance` is how far the ball's centre
  /// travels before touching, `hit.point` the contact. A ball that starts touching something
  /// reports it at distance 0.
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                  LayerMask mask = kAllLayers);
  /// True when a ball of `radius` at `centre` overlaps a non-trigger collider on a layer in `mask`.
  bool checkSphere(Vec3 centre, float radius, LayerMask mask = kAllLayers);
  /// Number of colliders taking part in the simulation now.
  size_t colliderCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
