/*
 * Moves the agents of a Detour crowd by one step, and holds the planning, sizing and braking
 * helpers around it. A crowd must be bound first; until then a step does nothing. Each step picks
 * the agents that move and the time each has to catch up on, and rebuilds the proximity grid over
 * all active agents. Then sense finds neighbours, corners and a desired velocity, avoid turns that
 * into a new velocity, positions are integrated, separate computes pushes, and settle puts agents
 * back on the mesh. The phases share the per-step lists read-only, and each thread brings its own
 * Worker with queries and path buffer.
 */
#include "engine/nav/CrowdStep.h"

#include <DetourCommon.h>
#include <DetourObstacleAvoidance.h>
#include <DetourProximityGrid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace eng {

namespace {

constexpr float kTopologyInterval = 0.5f;  // seconds between corridor re-plans of one agent
constexpr float kReplanDelay = 1.0f;       // seconds before a corridor that ends short plans again
// Also the path length below which repair treats a corridor as near its end when it looks for one
// that stops short of the goal.
constexpr int kLookAhead = 10;             // corridor polygons checked for validity each step
constexpr int kCollisionPasses = 4;
// Share of an overlap that a pair closes in one pass when both move: 0.2 m of overlap shrinks to
// 0.06 m, then to 0.018 m.
constexpr float kCollisionResolve = 0.7f;
constexpr int kChunk = 32;  // agents a worker takes at a time
// The cheap update: straight at the next corner, no avoidance, no separation, no shortcuts.
constexpr unsigned char kFullOnly = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;

// Inserts into a list kept sorted by rising distance and returns the new length. When the list is
// full, a nearer entry pushes the last one out and a farther one is dropped. With 6 of 6 used and
// an insert at 4, only entry 4 shifts to 5 and the old entry 5 is lost.
int addNeighbour(int idx, float dist, dtCrowdNeighbour* neis, int n, int maxNeis) {
  int at = n;
  if (n > 0 && dist < neis[n - 1].dist) {
    at = 0;
    while (at < n && dist > neis[at].dist) ++at;
    const int moved = std::min(n - at, maxNeis - at - 1);
    if (moved > 0) std::memmove(&neis[at + 1], &neis[at], sizeof(dtCrowdNeighbour) * size_t(moved));
  } else if (n >= maxNeis) {
    return n;
  }
  neis[at] = {idx, dist};
  return std::min(n + 1, maxNeis);
}

// Writes a horizontal unit vector, or zero when there are no corners or the agent stands on the
// aim point. With smoothing, half the distance to the first corner is subtracted along the
// direction of the second. For corners at (4, 0) and (4, 4) seen from the origin this gives (2.59,
// -1.41) before normalising, so the agent swings wide before the turn. With a single corner both
// vectors agree and the direction stays straight.
void steerDirection(const dtCrowdAgent& ag, bool smooth, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  float d0[3];
  dtVsub(d0, &ag.cornerVerts[0], ag.npos);
  d0[1] = 0;
  if (!smooth) {
    dtVcopy(dir, d0);
  } else {
    // Aim inside the turn after the next corner, so the agent rounds it instead of touching it.
    float d1[3];
    dtVsub(d1, &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3], ag.npos);
    d1[1] = 0;
    const float len0 = dtVlen(d0), len1 = dtVlen(d1);
    if (len1 > 0.001f) dtVscale(d1, d1, 1.0f / len1);
    dir[0] = d0[0] - d1[0] * len0 * 0.5f;
    dir[1] = 0;
    dir[2] = d0[2] - d1[2] * len0 * 0.5f;
  }
  if (dtVlenSqr(dir) > 1e-12f) dtVnormalize(dir);
}

// Returns the full range unless the last known corner is the path's end, so the caller's ratio of
// distance to range is 1 and agents slow down only for the real end, not for corners on the way.
float distanceToGoal(const dtCrowdAgent& ag, float range) {
  if (!ag.ncorners || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return range;
  return std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
}

// Changes the velocity towards nvel by at most maxAcceleration * dt, then moves by it. With an
// acceleration of 8 and a dt of 0.05 the limit is 0.4 m/s, so reaching 3 m/s from rest takes 8
// steps. The new position is not checked against the mesh; settle does that.
void integrate(dtCrowdAgent& ag, float dt) {
  const float maxDelta = ag.params.maxAcceleration * dt;
  float dv[3];
  dtVsub(dv, ag.nvel, ag.vel);
  const float ds = dtVlen(dv);
  if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
  dtVadd(ag.vel, ag.vel, dv);
  if (dtVlen(ag.vel) > 0.0001f)
    dtVmad(ag.npos, ag.npos, ag.vel, dt);
  else
    dtVset(ag.vel, 0, 0, 0);
}

bool walking(const dtCrowdAgent& ag) { return ag.state == DT_CROWDAGENT_STATE_WALKING; }
// True for agents that walk along a corridor to a goal; agents without a target or steered by a
// plain velocity have no path to repair or replan.
bool following(const dtCrowdAgent& ag) {
  return ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

}  // namespace

// Persistent helper threads: each parallel phase hands out chunks of agents from one counter,
// and the calling thread takes chunks too. The phases of one step follow each other within
// microseconds, so helpers and the caller spin a little before they sleep: waking a sleeping
// thread costs more than most phases take.
struct CrowdStepper::Pool {
  static constexpr int kSpins = 4000;  // about 50-100 microseconds of yielding
  explicit Pool(int helpers) {
    // Helpers are numbered from 1 because the calling thread works as 0. They start in the
    // constructor body, when every member they use is already initialised.
    for (int i = 0; i < helpers; ++i) threads.emplace_back([this, i] { loop(i + 1); });
  }
  ~Pool() {
    {
      // Setting quit under the mutex keeps a helper from testing its wait condition just before
      // the change and then sleeping through the notification.
      std::lock_guard<std::mutex> l(m);
      quit.store(true);
    }
    wake.notify_all();
    for (auto& t : threads) t.join();
  }
  // Blocks until the whole range is done. Only one run may be active at a time, since job, count
  // and the counters are shared by all helpers.
  template <class F>
  void run(int n, F&& body) {
    // The function lives on this stack frame and helpers reach it through a pointer, so run must
    // not return before the last helper has checked out.
    std::function<void(int, int, int)> f = std::forward<F>(body);
    {
      std::lock_guard<std::mutex> l(m);
      job = &f;
      count = n;
      next.store(0);
      // Every helper is counted, even one that wakes too late to get a chunk. Only when all have
      // checked out can the next run change job and count without a helper still reading them.
      busy.store(int(threads.size()));
      // Raised last, because a helper starts working as soon as it sees a new generation and needs
      // job, count and next to be set by then.
      generation.fetch_add(1);
    }
    wake.notify_all();
    work(0);
    for (int i = 0; i < kSpins && busy.load() != 0; ++i) std::this_thread::yield();
    if (busy.load() != 0) {
      std::unique_lock<std::mutex> l(m);
      done.wait(l, [&] { return busy.load() == 0; });
    }
    job = nullptr;
  }
  void work(int worker) {
    for (;;) {
      // The counter may run past count, which simply ends the loop. With 70 agents the chunks are
      // 0-32, 32-64 and 64-70, and the next claim at 96 returns.
      const int b = next.fetch_add(kChunk);
      if (b >= count) return;
      (*job)(b, std::min(b + kChunk, count), worker);
    }
  }
  void loop(int worker) {
    // Starting from 0, the generation before any run, lets a helper whose thread starts late still
    // notice the first job.
    uint64_t seen = 0;
    for (;;) {
      for (int i = 0; i < kSpins && generation.load() == seen && !quit.load(); ++i) std::this_thread::yield();
      if (generation.load() == seen) {
        std::unique_lock<std::mutex> l(m);
        wake.wait(l, [&] { return quit.load() || generation.load() != seen; });
      }
      if (quit.load()) return;
      seen = generation.load();
      work(worker);
      if (busy.fetch_sub(1) == 1) {
        // Taking the mutex before notifying ensures that the caller is either already waiting or
        // has yet to test busy, so the wake-up cannot be lost.
        std::lock_guard<std::mutex> l(m);
        done.notify_one();
      }
    }
  }
  std::vector<std::thread> threads;
  std::mutex m;
  std::condition_variable wake, done;
  std::function<void(int, int, int)>* job = nullptr;
  std::atomic<int> next{0}, busy{0};
  std::atomic<uint64_t> generation{0};
  std::atomic<bool> quit{false};
  int count = 0;
};

// Per-thread scratch state: Detour queries keep their search nodes inside the object, so two
// threads must not share one.
struct CrowdStepper::Worker {
  Worker() = default;
  ~Worker() {
    dtFreeNavMeshQuery(query);
    dtFreeObstacleAvoidanceQuery(avoidance);
  }
  dtNavMeshQuery* query = nullptr;
  dtObstacleAvoidanceQuery* avoidance = nullptr;
  std::vector<dtPolyRef> path = std::vector<dtPolyRef>(256);
};

CrowdStepper::CrowdStepper() = default;

CrowdStepper::~CrowdStepper() {
  // Joins the helper threads first, since the phases they run use the grid and the workers.
  pool_.reset();
  dtFreeProximityGrid(grid_);
}

// Clears all per-slot state, so no agent keeps owed time or a far mark from the previous crowd. A
// null crowd leaves the stepper unbound.
void CrowdStepper::bind(dtCrowd* crowd, const dtNavMesh* mesh, int capacity) {
  crowd_ = crowd;
  capacity_ = crowd ? capacity : 0;
  far_.assign(size_t(capacity_), 0);
  owed_.assign(size_t(capacity_), 0);
  moved_.assign(size_t(capacity_), 0);
  movedStep_.assign(size_t(capacity_), 0);
  dtFreeProximityGrid(grid_);
  grid_ = nullptr;
  if (!crowd) return;
  // The crowd places agents with half extents of (2r, 1.5r, 2r) for its largest radius r.
  maxRadius_ = crowd->getQueryHalfExtents()[0] * 0.5f;
  grid_ = dtAllocProximityGrid();
  // An agent's box is at most two radii wide and a cell is three, so it touches at most 2 x 2
  // cells. Four pool entries per agent are therefore enough for agents within the crowd's largest
  // radius.
  grid_->init(capacity_ * 4, maxRadius_ * 3);
  if (mesh != mesh_) {
    workers_.clear();
    mesh_ = mesh;
  }
}

// Only ever adds workers, so those above the current thread count stay for later. Needs mesh_ to
// be set, as each query is tied to the mesh when it is initialised.
void CrowdStepper::addWorkers(int count) {
  while (int(workers_.size()) < count) {
    auto w = std::make_unique<Worker>();
    w->query = dtAllocNavMeshQuery();
    w->query->init(mesh_, kCrowdWorkerNodes);
    w->avoidance = dtAllocObstacleAvoidanceQuery();
    w->avoidance->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8);
    workers_.push_back(std::move(w));
  }
}

// Returns after the phase has finished for all n entries, which lets each phase rely on the
// results of the one before. The worker number picks the matching Worker, so there must be at
// least as many workers as pool threads plus the caller.
void CrowdStepper::runParallel(int n, bool threaded, void (CrowdStepper::*phase)(int, int, Worker&)) {
  if (!threaded || !pool_) {
    (this->*phase)(0, n, *workers_[0]);
    return;
  }
  pool_->run(n, [&](int b, int e, int worker) { (this->*phase)(b, e, *workers_[size_t(worker)]); });
}

// Mends an agent after the mesh or filter changed under it: first its own polygon, then its goal,
// then the corridor ahead. Any break leads to one replan at the end.
void CrowdStepper::repair(dtCrowdAgent& ag, int index, Worker& w) {
  const dtQueryFilter* filter = crowd_->getFilter(ag.params.queryFilterType);
  const float* ext = crowd_->getQueryHalfExtents();
  bool replan = false;
  dtPolyRef agentRef = ag.corridor.getFirstPoly();
  if (!w.query->isValidPolyRef(agentRef, filter)) {
    float nearest[3];
    dtVcopy(nearest, ag.npos);
    agentRef = 0;
    w.query->findNearestPoly(ag.npos, ext, filter, &agentRef, nearest);
    // No polygon within reach: the agent becomes invalid and every later phase skips it.
    if (!agentRef) {
      ag.corridor.reset(0, ag.npos);
      ag.partial = false;
      ag.boundary.reset();
      ag.state = DT_CROWDAGENT_STATE_INVALID;
      return;
    }
    ag.corridor.fixPathStart(agentRef, nearest);
    // The cached walls belong to the old place; a reset boundary fails the test in sense and is
    // rebuilt there.
    ag.boundary.reset();
    dtVcopy(ag.npos, nearest);
    replan = true;
  }
  if (!following(ag)) return;
  if (ag.targetState != DT_CROWDAGENT_TARGET_FAILED && !w.query->isValidPolyRef(ag.targetRef, filter)) {
    float nearest[3];
    dtVcopy(nearest, ag.targetPos);
    ag.targetRef = 0;
    w.query->findNearestPoly(ag.targetPos, ext, filter, &ag.targetRef, nearest);
    dtVcopy(ag.targetPos, nearest);
    replan = true;
    // The goal has no ground near it any more, so the agent drops its target and keeps a corridor
    // of just its own polygon.
    if (!ag.targetRef) {
      ag.corridor.reset(agentRef, ag.npos);
      ag.partial = false;
      ag.targetState = DT_CROWDAGENT_TARGET_NONE;
      return;
    }
  }
  if (!ag.corridor.isValid(kLookAhead, w.query, filter)) replan = true;
  // A corridor that ends short of the goal (it was out of reach) is planned again now and then.
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.targetReplanTime > kReplanDelay &&
      ag.corridor.getPathCount() < kLookAhead && ag.corridor.getLastPoly() != ag.targetRef)
    replan = true;
  if (replan && ag.targetState != DT_CROWDAGENT_TARGET_FAILED && ag.targetRef) {
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;  // planned here and now, never queued
    steerCrowdAgent(ag, *w.query, *filter, ag.targetRef, ag.targetPos, false, w.path);
  }
  (void)index;
}

// Corridor checks, collision boundary, neighbours, corners and the desired velocity.
void CrowdStepper::sense(int begin, int end, Worker& w) {
  for (int k = begin; k < end; ++k) {
    dtCrowdAgent& ag = *all_[size_t(moving_[size_t(k)])];
    const float dt = dt_[size_t(k)];
    if (!walking(ag)) continue;
    ag.targetReplanTime += dt;
    repair(ag, k, w);
    // Tested again because repair can turn a walking agent invalid.
    if (!walking(ag)) continue;
    const bool full = full_[size_t(k)];
    const unsigned char flags = full ? ag.params.updateFlags : (ag.params.updateFlags & ~kFullOnly);
    const dtQueryFilter* filter = crowd_->getFilter(ag.params.queryFilterType);
    if (flags & DT_CROWD_OBSTACLE_AVOIDANCE) {
      // Walls are collected again only after the agent has moved a quarter of its query range: 1.5
      // m for a range of 6 m.
      const float thr = ag.params.collisionQueryRange * 0.25f;
      if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(thr) || !ag.boundary.isValid(w.query, filter))
        ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, ag.params.collisionQueryRange, w.query, filter);
    }
    // Neighbours: the grid's ids index all_, the crowd's own ids are slots.
    {
      constexpr int kMaxIds = 32;
      unsigned short ids[kMaxIds];
      const float r = ag.params.collisionQueryRange;
      const int nids = grid_->queryItems(ag.npos[0] - r, ag.npos[2] - r, ag.npos[0] + r, ag.npos[2] + r, ids, kMaxIds);
      int n = 0;
      for (int i = 0; i < nids; ++i) {
        const dtCrowdAgent* other = all_[ids[i]];
        if (other == &ag) continue;
        float diff[3];
        dtVsub(diff, ag.npos, other->npos);
        // Agents on another floor overlap in the horizontal grid but not in height, and do not
        // count as neighbours.
        if (std::fabs(diff[1]) >= (ag.params.height + other->params.height) * 0.5f) continue;
        diff[1] = 0;
        const float d2 = dtVlenSqr(diff);
        if (d2 > dtSqr(r)) continue;
        // The stored distance is squared, which keeps the order and saves a root. The stored index
        // refers to all_, so it is valid for this step only.
        n = addNeighbour(ids[i], d2, ag.neis, n, DT_CROWDAGENT_MAX_NEIGHBOURS);
      }
      ag.nneis = n;
    }
    // An agent without a path wants to stand still, but its neighbours are already recorded, so it
    // can still dodge and be pushed.
    if (!following(ag)) {
      dtVset(ag.dvel, 0, 0, 0);
      continue;
    }
    ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                          w.query, filter);
    if ((flags & DT_CROWD_OPTIMIZE_VIS) && ag.ncorners > 0) {
      // Aims at the second corner when there is one, so a successful shortcut removes the first.
      const float* next = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
      ag.corridor.optimizePathVisibility(next, ag.params.pathOptimizationRange, w.query, filter);
    }
    if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      dtVcopy(ag.dvel, ag.targetPos);
      ag.desiredSpeed = dtVlen(ag.targetPos);
      continue;
    }
    float dvel[3];
    steerDirection(ag, flags & DT_CROWD_ANTICIPATE_TURNS, dvel);
    const float slowDown = ag.params.radius * 2;
    ag.desiredSpeed = ag.params.maxSpeed;
    // Speed falls linearly over the last two radii. With a radius of 0.5 and a top speed of 3, an
    // agent 0.4 m from the end wants 1.2 m/s.
    dtVscale(dvel, dvel, ag.desiredSpeed * distanceToGoal(ag, slowDown) / slowDown);
    if (flags & DT_CROWD_SEPARATION) {
      const float range = ag.params.collisionQueryRange, inv = 1.0f / range;
      float disp[3] = {0, 0, 0}, weight = 0;
      for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent* nei = all_[size_t(ag.neis[j].idx)];
        float diff[3];
        dtVsub(diff, ag.npos, nei->npos);
        diff[1] = 0;
        const float d2 = dtVlenSqr(diff);
        if (d2 < 0.00001f || d2 > dtSqr(range)) continue;
        const float d = std::sqrt(d2);
        // Dividing by d makes diff a unit vector, so the push fades from the full weight at
        // contact to zero at the range. With weight 2 and range 6, a neighbour 3 m away adds 1.5.
        dtVmad(disp, disp, diff, ag.params.separationWeight * (1.0f - dtSqr(d * inv)) / d);
        weight += 1;
      }
      if (weight > 0.0001f) {
        dtVmad(dvel, dvel, disp, 1.0f / weight);
        const float s2 = dtVlenSqr(dvel), want2 = dtSqr(ag.desiredSpeed);
        if (s2 > want2) dtVscale(dvel, dvel, want2 / s2);
      }
    }
    dtVcopy(ag.dvel, dvel);
  }
}

// A safe velocity among the neighbours and walls, then the move.
void CrowdStepper::avoid(int begin, int end, Worker& w) {
  for (int k = begin; k < end; ++k) {
    dtCrowdAgent& ag = *all_[size_t(moving_[size_t(k)])];
    if (!walking(ag)) continue;
    const bool full = full_[size_t(k)];
    if (!full || !(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)) {
      // Without avoidance the desired velocity is taken as it is; integrate still limits the
      // acceleration.
      dtVcopy(ag.nvel, ag.dvel);
      continue;
    }
    w.avoidance->reset();
    for (int j = 0; j < ag.nneis; ++j) {
      const dtCrowdAgent* nei = all_[size_t(ag.neis[j].idx)];
      w.avoidance->addCircle(nei->npos, nei->params.radius, nei->vel, nei->dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
      const float* s = ag.boundary.getSegment(j);
      // Keeps only the wall segments that the agent is on the front side of.
      if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f) continue;
      w.avoidance->addSegment(s, s + 3);
    }
    // Only nvel is written here, while neighbours are read through npos, vel and dvel. The result
    // therefore does not depend on which thread handles which agent first.
    w.avoidance->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel,
                                        crowd_->getObstacleAvoidanceParams(ag.params.obstacleAvoidanceType));
  }
}

// How far each agent must move out of the agents it overlaps; applied once all are known.
void CrowdStepper::separate(int begin, int end, Worker&) {
  for (int k = begin; k < end; ++k) {
    const int i = moving_[size_t(k)];
    dtCrowdAgent& ag = *all_[size_t(i)];
    if (!walking(ag)) continue;
    // Pushes go into disp rather than npos, so all agents in a pass see the same positions.
    dtVset(ag.disp, 0, 0, 0);
    float weight = 0;
    for (int j = 0; j < ag.nneis; ++j) {
      const int other = ag.neis[j].idx;
      const dtCrowdAgent& nei = *all_[size_t(other)];
      float diff[3];
      dtVsub(diff, ag.npos, nei.npos);
      diff[1] = 0;
      float d = dtVlenSqr(diff);
      const float reach = ag.params.radius + nei.params.radius;
      if (d > reach * reach) continue;
      d = std::sqrt(d);
      float pen;
      if (d < 0.0001f) {
        // On top of each other: part in opposite directions.
        if (i > other)
          dtVset(diff, -ag.dvel[2], 0, ag.dvel[0]);
        else
          dtVset(diff, ag.dvel[2], 0, -ag.dvel[0]);
        pen = 0.01f;
      } else {
        // Each agent of a pair takes half the overlap. Two agents of radius 0.5 that stand 0.8 m
        // apart overlap by 0.2 and move 0.07 m each.
        pen = (1.0f / d) * ((reach - d) * 0.5f) * kCollisionResolve;
      }
      dtVmad(ag.disp, ag.disp, diff, pen);
      weight += 1;
    }
    // The average, not the sum, keeps an agent squeezed from many sides from being thrown far.
    if (weight > 0.0001f) dtVscale(ag.disp, ag.disp, 1.0f / weight);
  }
}

// Back onto the mesh along the corridor.
void CrowdStepper::settle(int begin, int end, Worker& w) {
  for (int k = begin; k < end; ++k) {
    dtCrowdAgent& ag = *all_[size_t(moving_[size_t(k)])];
    if (!walking(ag)) continue;
    const dtQueryFilter* filter = crowd_->getFilter(ag.params.queryFilterType);
    // Integration and pushes ignore walls; moving the corridor's start slides along the surface
    // and gives back a position on the mesh.
    ag.corridor.movePosition(ag.npos, w.query, filter);
    dtVcopy(ag.npos, ag.corridor.getPos());
    if (!following(ag)) {
      // Without a goal the corridor would only record where the agent was pushed, so it is cut
      // back to the current polygon.
      ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
      ag.partial = false;
    }
  }
}

void CrowdStepper::step(float dt, const CrowdView& view, const CrowdLevelOfDetail& lod) {
  if (!crowd_) return;
  // Never more threads than the machine has cores.
  static const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  const int threads = std::clamp(lod.threads, 1, cores);
  // Worker 0 serves the topology search below and each phase that runs on the calling thread
  // alone.
  addWorkers(1);
  all_.resize(size_t(capacity_));
  const int n = crowd_->getActiveAgents(all_.data(), capacity_);
  all_.resize(size_t(n));
  const dtCrowdAgent* base = crowd_->getAgent(0);
  const int interval = std::max(1, lod.farInterval);
  ++steps_;

  // Who moves, and how.
  moving_.clear();
  dt_.clear();
  full_.clear();
  lastNear_ = lastFar_ = lastSkipped_ = 0;
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent& ag = *all_[size_t(i)];
    // The agents lie in one array inside the crowd, so the distance from agent 0 is the slot.
    // Slots index the per-agent state, while i only numbers the active agents of this step.
    const size_t slot = size_t(&ag - base);
    bool far = false;
    if (lod.enabled && view.valid) {
      const float dx = ag.npos[0] - view.eye[0], dz = ag.npos[2] - view.eye[2];
      const float d2 = dx * dx + dz * dz;
      // A little slack before an agent turns cheap again, so one at the edge does not flicker.
      const float slack = far_[slot] ? 0.0f : 4.0f;
      const float nearR = lod.nearRadius + slack, viewR = lod.viewRadius + slack;
      if (d2 > nearR * nearR) {
        const float d = std::sqrt(d2);
        // Comparing the dot product with the cosine times d avoids a division by the distance.
        const bool inView = d2 <= viewR * viewR && (dx * view.forward[0] + dz * view.forward[2]) >= view.cosHalfAngle * d;
        far = !inView;
      }
    }
    far_[slot] = far;
    // Time builds up while an agent waits and is spent in one move, also when it turns near before
    // its turn comes.
    owed_[slot] += dt;
    // Adding the slot spreads far agents over the steps. With an interval of 4, step 8 moves far
    // slots 0, 4 and 8, and step 9 moves slots 3 and 7.
    if (far && (steps_ + slot) % uint64_t(interval) != 0) {
      ++lastSkipped_;
      continue;
    }
    moving_.push_back(i);
    dt_.push_back(owed_[slot]);
    full_.push_back(!far);
    moved_[slot] = owed_[slot];
    movedStep_[slot] = steps_;
    owed_[slot] = 0;
    ++(far ? lastFar_ : lastNear_);
  }

  // One corridor re-plan per step for the agent that waited longest, as the crowd itself does.
  {
    dtCrowdAgent* oldest = nullptr;
    for (size_t k = 0; k < moving_.size(); ++k) {
      dtCrowdAgent& ag = *all_[size_t(moving_[k])];
      if (!walking(ag) || !following(ag) || !full_[k] || !(ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) continue;
      ag.topologyOptTime += dt_[k];
      if (ag.topologyOptTime >= kTopologyInterval && (!oldest || ag.topologyOptTime > oldest->topologyOptTime))
        oldest = &ag;
    }
    if (oldest) {
      oldest->corridor.optimizePathTopology(workers_[0]->query, crowd_->getFilter(oldest->params.queryFilterType));
      oldest->topologyOptTime = 0;
    }
  }

  grid_->clear();
  // Waiting agents go into the grid too, so that moving ones avoid them. The neighbours found from
  // it are reused by all collision passes.
  for (int i = 0; i < n; ++i) {
    const dtCrowdAgent& ag = *all_[size_t(i)];
    const float r = ag.params.radius;
    // Ids have 16 bits; kMaxCrowdCapacity of 16384 stays well within that.
    grid_->addItem((unsigned short)i, ag.npos[0] - r, ag.npos[2] - r, ag.npos[0] + r, ag.npos[2] + r);
  }

  const int m = int(moving_.size());
  // Helper threads exist only once a crowd is big enough to want them.
  const bool threaded = threads > 1 && m >= lod.threadedFrom;
  if (threaded) {
    addWorkers(threads);
    // The caller is one of the threads, so 4 threads mean 3 helpers. A changed thread count
    // replaces the pool.
    if (!pool_ || int(pool_->threads.size()) != threads - 1) pool_ = std::make_unique<Pool>(threads - 1);
  }
  runParallel(m, threaded, &CrowdStepper::sense);
  runParallel(m, threaded, &CrowdStepper::avoid);
  for (int k = 0; k < m; ++k) {
    dtCrowdAgent& ag = *all_[size_t(moving_[size_t(k)])];
    if (walking(ag)) integrate(ag, dt_[size_t(k)]);
  }

  // Push overlapping agents apart; agents that wait this step stand firm.
  for (int pass = 0; pass < kCollisionPasses; ++pass) {
    runParallel(m, threaded, &CrowdStepper::separate);
    for (int k = 0; k < m; ++k) {
      dtCrowdAgent& ag = *all_[size_t(moving_[size_t(k)])];
      // Applied only after the whole pass is computed, so that both agents of a pair work from the
      // same overlap.
      if (walking(ag)) dtVadd(ag.npos, ag.npos, ag.disp);
    }
  }
  runParallel(m, threaded, &CrowdStepper::settle);
}

bool steerCrowdAgent(dtCrowdAgent& ag, dtNavMeshQuery& planner, const dtQueryFilter& filter, dtPolyRef tref,
                     const float* tpos, bool slide, std::vector<dtPolyRef>& scratch) {
  if (slide) {
    ag.corridor.moveTargetPosition(tpos, &planner, &filter);
    const float* end = ag.corridor.getTarget();
    // The slide counts only if the corridor's end came within 10 cm of the goal horizontally.
    // Otherwise a wall or edge stopped it and the whole path is planned.
    if (dtVdist2DSqr(end, tpos) < 0.01f) {
      ag.targetRef = ag.corridor.getLastPoly();
      dtVcopy(ag.targetPos, end);
      return true;
    }
  }
  const dtPolyRef start = ag.corridor.getFirstPoly();
  if (!start) return false;
  int n = 0;
  planner.findPath(start, tref, ag.npos, tpos, &filter, scratch.data(), &n, int(scratch.size()));
  if (n == 0) return false;
  float end[3];
  dtVcopy(end, tpos);
  // The path ended on another polygon because the goal is out of reach or the buffer or search
  // nodes ran out. The corridor then leads to the point of the last polygon nearest the goal.
  if (scratch[size_t(n - 1)] != tref) planner.closestPointOnPoly(scratch[size_t(n - 1)], tpos, end, nullptr);
  ag.corridor.setCorridor(end, scratch.data(), n);
  ag.boundary.reset();
  ag.partial = scratch[size_t(n - 1)] != tref;
  // Keeps the wanted polygon even for a partial path; repair compares it with the corridor's last
  // one to decide when to try again.
  ag.targetRef = tref;
  float goal[3];
  dtVcopy(goal, tpos);
  dtVcopy(ag.targetPos, goal);
  ag.targetPathqRef = DT_PATHQ_INVALID;
  ag.targetReplan = false;
  ag.targetReplanTime = 0;
  ag.targetState = DT_CROWDAGENT_TARGET_VALID;
  return true;
}

float crowdViewCos(float verticalFovDegrees) {
  const float degToRad = 3.14159265f / 180;
  // The clamp keeps the half-angle below 90 degrees, where the tangent has no finite value. A
  // field of view of 60 gives 30 degrees, about 49 after widening, 59 with the margin, and a
  // cosine near 0.51.
  const float halfV = std::clamp(verticalFovDegrees, 1.0f, 179.0f) * 0.5f * degToRad;
  const float halfH = std::atan(std::tan(halfV) * 2.0f) + 10 * degToRad;
  return std::cos(std::min(halfH, 3.1f));
}

int crowdCapacityFor(int agents, int from) {
  // A start above zero is needed for the doubling to end. For 100 agents from 32 the result is
  // 128, and a start above the limit is cut to the limit.
  int cap = std::max(kMinCrowdCapacity, from);
  while (cap < agents && cap < kMaxCrowdCapacity) cap *= 2;
  return std::min(cap, kMaxCrowdCapacity);
}

dtCrowd* makeEngineCrowd(int capacity, dtNavMesh* mesh) {
  dtCrowd* crowd = dtAllocCrowd();
  // The 2.0 is the largest agent radius in metres; bind derives its grid cells from it.
  if (!crowd || !crowd->init(capacity, 2.0f, mesh)) {
    dtFreeCrowd(crowd);
    return nullptr;
  }
  // The cheapest avoidance preset: a thousand walkers must fit in a few milliseconds.
  dtObstacleAvoidanceParams p;
  // Starts from Detour's preset so that the fields not set below keep their defaults. Slot 0 is
  // the one that crowdAgentParams selects.
  std::memcpy(&p, crowd->getObstacleAvoidanceParams(0), sizeof p);
  p.velBias = 0.5f;
  p.adaptiveDivs = 5;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 1;
  crowd->setObstacleAvoidanceParams(0, &p);
  return crowd;
}

dtCrowdAgentParams crowdAgentParams(float radius, float height, float acceleration, float speed) {
  dtCrowdAgentParams p{};
  // The radius must stay above zero because sense divides by two radii and by the query range
  // derived from it.
  p.radius = std::max(radius, 0.05f);
  p.height = std::max(height, 0.1f);
  p.maxAcceleration = std::max(acceleration, 0.0f);
  p.maxSpeed = speed;
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.separationWeight = 2;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

float crowdBrakingSpeed(const dtCrowdAgent& ag, float acceleration, const float* goal) {
  if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return 1e9f;
  // Follows v = sqrt(2 * a * d): with an acceleration of 8 and 1 m left, 4 m/s can still be braked
  // to a stop. The floor of 0.2 keeps the agent creeping forward until it arrives.
  return std::max(std::sqrt(2 * std::max(acceleration, 0.1f) * crowdRemainingDistance(ag, goal)), 0.2f);
}

// Sums the legs from the agent through its corners. Without corners this is the straight distance
// to the goal.
float crowdRemainingDistance(const dtCrowdAgent& ag, const float* goal) {
  float d = 0;
  const float* prev = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    d += dtVdist(prev, &ag.cornerVerts[i * 3]);
    prev = &ag.cornerVerts[i * 3];
  }
  if (!ag.ncorners || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(prev, goal);
  return d;
}

}  // namespace eng
