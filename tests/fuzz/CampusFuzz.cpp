// Campus files as a publisher or a damaged install may hand them over: the loader must never
// crash, and whatever it accepts must keep every value inside the ranges the scene can build.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/scenes/campus/CampusData.h"

namespace {

using namespace game::campus;

// Aborting makes a broken rule end the process, which the fuzzer records as a failing input, and
// unlike assert it still works with NDEBUG defined.
void require(bool ok) {
  if (!ok) std::abort();
}
// Both ends are allowed; NaN and infinities fail.
void inside(float v, float lo, float hi) { require(std::isfinite(v) && v >= lo && v <= hi); }
void place(eng::Vec2 p) {
  inside(p.x, -kMaxCoordinate, kMaxCoordinate);
  inside(p.y, -kMaxCoordinate, kMaxCoordinate);
}
void place(eng::Vec3 p) {
  inside(p.x, -kMaxCoordinate, kMaxCoordinate);
  inside(p.y, -kMaxCoordinate, kMaxCoordinate);
  inside(p.z, -kMaxCoordinate, kMaxCoordinate);
}
// The range check lets zero through, so the last line rules it out: a size of (2, 0, 1) aborts.
void extent(eng::Vec3 s) {
  inside(s.x, 0, kMaxSize);
  inside(s.y, 0, kMaxSize);
  inside(s.z, 0, kMaxSize);
  require(s.x > 0 && s.y > 0 && s.z > 0);
}

}  // namespace

// Parses the bytes as campus data and range-checks the result only if it was accepted; returning 0
// means the input broke no rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> warnings;
  std::string error;
  std::optional<CampusData> c =
      parseCampusData(std::string_view(reinterpret_cast<const char*>(data), size), warnings, error);
  if (!c) {
    // A refusal must come with a reason.
    require(!error.empty());
    return 0;
  }
  inside(c->groundHalf, kMinGroundHalf, kMaxGroundHalf);
  place(c->defaultStart);
  for (const RoomDef& r : c->rooms) {
    place(r.min);
    place(r.max);
    // The comparison is strict, so a room from x 2 to x 2 fails.
    require(r.max.x > r.min.x && r.max.y > r.min.y);
    inside(r.wallHeight, 0, kMaxSize);
    for (const BlockDef& b : r.furniture) extent(b.size);
  }
  for (const WallDef& w : c->walls) {
    place(w.from);
    place(w.to);
    inside(w.height, 0, kMaxSize);
  }
  for (const BlockDef& b : c->blocks) {
    place(b.at);
    extent(b.size);
  }
  for (const LevelDef& l : c->levels) {
    place(l.start);
    place(l.destination);
    for (const WalkerDef& w : l.walkers) inside(w.speed, 0, kMaxSpeed);
    for (const GuardDef& g : l.guards) inside(g.speed, 0, kMaxSpeed);
    for (const PropDef& p : l.props) extent(p.size);
    // A cut scene is optional, and its length is checked only when present.
    if (l.cutScene) require(l.cutScene->seconds >= 1 && l.cutScene->seconds <= kMaxCutSceneSeconds);
  }
  return 0;
}
