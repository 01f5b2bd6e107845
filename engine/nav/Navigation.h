#pragma once
// Navigation mesh and agents (Recast/Detour underneath). The mesh is built from
// the static colliders of the loaded scene when it loads; agents walk on it and
// move their object.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/nav/CrowdSettings.h"

namespace eng {

class Engine;

class NavMeshAgent : public Component {
 public:
  /// Top speed, m/s.
  float speed = 3.5f;
  /// m/s^2
  float acceleration = 8;
  /// degrees/s
  float angularSpeed = 360;
  float stoppingDistance = 0;
  float radius = 0.4f;
  float height = 1.8f;
  bool isStopped = false;

  /// Sends the agent towards `target` (snapped onto the mesh); false when unreachable.
  bool setDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  /// Current velocity, m/s.
  Vec3 velocity() const { return velocity_; }
  /// Remaining path length to the destination, metres.
  float remainingDistance() const;
  bool hasPath() const { return hasDestination_; }
  /// Puts the agent at `position` at once.
  void warp(Vec3 position);

  void onEnable() override;
  void onDisable() override;
  ~NavMeshAgent() override;
  /// Agents are looked up every frame by whatever keeps out of their way (Engine::enabledOf).
  const void* registryTag() const override { return &RegistryTag<NavMeshAgent>::tag; }

  Vec3 destination_;
  Vec3 velocity_;
  bool hasDestination_ = false;
  int crowdIndex_ = -1;
  Vec3 placed_;           // where the agent last put its object; a different position is a warp
  bool registered_ = false;
  bool stoppedApplied_ = false;
  bool arrived_ = false;
  // The last goal looked up on the mesh and the point it gave: walkers resend their goal every
  // step, and the lookup is the dearest part of an unchanged one.
  Vec3 askedTarget_, askedOnMesh_;
  uint64_t askedMesh_ = 0;  // NavSystem's mesh generation of that lookup; 0: none
  Quat turnedTo_{0, 0, 0, 0};  // the rotation the system last gave the object, and its yaw
  float yaw_ = 0;
  float appliedSpeed_ = -1, appliedAcceleration_ = -1, appliedRadius_ = -1, appliedHeight_ = -1;
};

/// Builds the mesh from the scene's static colliders (solid, no rigid body, no mover, no agent on
/// the object; their upward faces are the floor) and moves the agents each physics step. Add it
/// before the PhysicsSystem so the agents' colliders follow them in the same step.
class NavSystem : public System {
 public:
  explicit NavSystem(Engine& engine);
  ~NavSystem() override;
  static NavSystem* active();

  void sceneLoaded(int buildIndex) override;
  void physicsStep(float dt) override;
  /// Rebuilds the mesh from the static colliders now (tests, scenes built by hand).
  void rebuild();
  bool hasMesh() const;
  /// How many times a mesh was actually built (a reload of the same geometry reuses it).
  int buildCount() const;
  /// Corner points of a path on the mesh from `from` to `to`, both ends included; false when
  /// there is none. When `to` cannot be reached the path ends at the nearest reachable point.
  bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;
  /// Nearest point on the mesh within `searchRadius`, false when none.
  bool closestPoint(Vec3 p, Vec3& onMesh, float searchRadius = 2) const;

  /// How agents away from the main camera are moved, and when the crowd uses worker threads.
  CrowdLevelOfDetail crowdDetail;
  /// Agents the crowd holds now; it grows with the scene's agents.
  int crowdCapacity() const;
  /// Agents walking in the crowd (enabled, on the mesh).
  int crowdSize() const;
  /// Agents moved with the full update, the cheap one, and not at all in the last step.
  int lastNearAgents() const;
  int lastFarAgents() const;
  int lastWaitingAgents() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
