#pragma once
// Internal to engine/nav (and the bare-library benchmark, which must do the same work): moves the
// agents of a dtCrowd one step. It replaces dtCrowd::update so that agents far from the camera
// can be moved less often and more cheaply, and so that a large crowd can be split across worker
// threads; the crowd object still owns the agents, their corridors and parameters.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/nav/CrowdSettings.h"

namespace eng {

/// Where the camera is: agents near it or in its view keep the full update. Without a camera
/// every agent is near.
struct CrowdView {
  bool valid = false;
  float eye[3] = {0, 0, 0};
  float forward[3] = {0, 0, 1};  // unit, horizontal
  float cosHalfAngle = 0.5f;     // of the horizontal view cone, generous for wide screens
};

/// The cosine of the horizontal half-angle that counts as in view for a camera with this vertical
/// field of view, degrees: widened for screens up to twice as wide as tall, with a margin for
/// bodies that reach into the view from just outside it.
float crowdViewCos(float verticalFovDegrees);

/// Nodes of each worker's query: corridor repairs and replans stay local.
inline constexpr int kCrowdWorkerNodes = 2048;
/// Nodes of the planner's own query. The crowd's path queue has a few thousand and serves a few
/// requests per update, so long paths for many agents arrive seconds late; this one plans a whole
/// 200 m route at once.
inline constexpr int kPlannerNodes = 32768;
/// The crowd starts with room for the scene's agents (at least this many) and doubles when more
/// arrive, up to the largest crowd a step can move in a few milliseconds.
inline constexpr int kMinCrowdCapacity = 32;
inline constexpr int kMaxCrowdCapacity = 16384;
/// The smallest doubling of `from` (at least kMinCrowdCapacity) that holds `agents`, capped at
/// kMaxCrowdCapacity.
int crowdCapacityFor(int agents, int from = kMinCrowdCapacity);

class CrowdStepper {
 public:
  CrowdStepper();
  ~CrowdStepper();
  CrowdStepper(const CrowdStepper&) = delete;
  CrowdStepper& operator=(const CrowdStepper&) = delete;

  /// Binds the stepper to `crowd` on `mesh` (again after either changes).
  void bind(dtCrowd* crowd, const dtNavMesh* mesh, int capacity);
  /// A new agent took crowd slot `slot`: it owes no time and starts as near.
  void forget(int slot) {
    if (slot < 0 || size_t(slot) >= far_.size()) return;
    far_[size_t(slot)] = 0;
    owed_[size_t(slot)] = 0;
    movedStep_[size_t(slot)] = 0;
  }
  /// Moves the crowd's agents by `dt`.
  void step(float dt, const CrowdView& view, const CrowdLevelOfDetail& lod);
  /// Agents that got the full update / the cheap one / none in the last step.
  int lastNear() const { return lastNear_; }
  int lastFar() const { return lastFar_; }
  int lastSkipped() const { return lastSkipped_; }
  /// The time the agent in crowd slot `slot` was moved by in the last step; 0 when it waited.
  float movedBy(int slot) const {
    return slot >= 0 && size_t(slot) < moved_.size() && movedStep_[size_t(slot)] == steps_ ? moved_[size_t(slot)] : 0;
  }

 private:
  struct Pool;
  struct Worker;
  void addWorkers(int count);
  void runParallel(int n, bool threaded, void (CrowdStepper::*phase)(int begin, int end, Worker& w));
  void sense(int begin, int end, Worker& w);
  void avoid(int begin, int end, Worker& w);
  void separate(int begin, int end, Worker& w);
  void settle(int begin, int end, Worker& w);
  void repair(dtCrowdAgent& ag, int index, Worker& w);

  dtCrowd* crowd_ = nullptr;
  const dtNavMesh* mesh_ = nullptr;
  int capacity_ = 0;
  float maxRadius_ = 0;
  dtProximityGrid* grid_ = nullptr;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::unique_ptr<Pool> pool_;
  // Per crowd slot: far after the last step, time owed since its last update.
  std::vector<uint8_t> far_;
  std::vector<float> owed_;
  std::vector<float> moved_;          // per slot: the time of its last move
  std::vector<uint64_t> movedStep_;   // per slot: the step of its last move
  std::vector<dtCrowdAgent*> all_;  // active agents; the grid's ids index this
  std::vector<int> moving_;         // indices into all_ moved this step
  std::vector<float> dt_;           // per entry of moving_
  std::vector<uint8_t> full_;       // per entry of moving_: the full update
  uint64_t steps_ = 0;
  int lastNear_ = 0, lastFar_ = 0, lastSkipped_ = 0;
};

/// Sends a crowd agent towards `tpos` on polygon `tref` the way the engine's agents go: a goal
/// that moved a little slides the corridor's end, anything else plans the whole path at once
/// with `planner`. False when no path starts from the agent.
bool steerCrowdAgent(dtCrowdAgent& ag, dtNavMeshQuery& planner, const dtQueryFilter& filter, dtPolyRef tref,
                     const float* tpos, bool slide, std::vector<dtPolyRef>& scratch);

/// A crowd of `capacity` agents on `mesh` with the engine's avoidance settings; nullptr when
/// Detour refuses it.
dtCrowd* makeEngineCrowd(int capacity, dtNavMesh* mesh);

/// The parameters every engine agent walks with.
dtCrowdAgentParams crowdAgentParams(float radius, float height, float acceleration, float speed);

/// The top speed that still stops on the goal once the corners reach it: the crowd's own slow-down
/// starts too late for agents faster than about 2 m/s, which would overshoot and turn back.
/// No cap (a huge number) before the path's end is in sight.
float crowdBrakingSpeed(const dtCrowdAgent& ag, float acceleration, const float* goal);

/// Path length left along the agent's corners, and straight on from the last one to `goal`
/// when the corners end before it.
float crowdRemainingDistance(const dtCrowdAgent& ag, const float* goal);

}  // namespace eng
