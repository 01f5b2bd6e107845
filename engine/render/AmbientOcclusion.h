#pragma once
// Ambient occlusion of the static campus, baked per vertex by casting short rays from each
// vertex against the static shapes, and cached by a hash of what went into the bake: in
// memory for scenes that rebuild the same campus, and on disk so the next run loads it.
// A file that does not match (other inputs, other format, cut short, damaged) is baked
// again and rewritten, never trusted. Pure arithmetic and files: no GL.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng::render {

/// A static shape as the bake sees it: an oriented box (round shapes by their bounds).
struct Occluder {
  Vec3 center;
  Vec3 axis[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};  // unit length
  Vec3 half;  // half extents along the axes
};

struct AoPoint {
  Vec3 position, normal;
};

/// The points of a bake read where they lie: an array of AoPoint, or of larger records that
/// begin with a position and a normal (a merged mesh's vertices), so a bake of the whole
/// campus needs no copy of them.
class AoPoints {
 public:
  AoPoints(const std::vector<AoPoint>& points) : AoPoints(points.data(), points.size(), sizeof(AoPoint)) {}  // NOLINT
  AoPoints(const void* first, size_t count, size_t stride)
      : base_(static_cast<const uint8_t*>(first)), count_(count), stride_(stride) {}
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  AoPoint operator[](size_t i) const {
    AoPoint p;
    std::memcpy(&p, base_ + i * stride_, sizeof p);
    return p;
  }
  /// Point `i`'s bytes, as an array of AoPoint holds them.
  const uint8_t* bytes(size_t i) const { return base_ + i * stride_; }
  size_t stride() const { return stride_; }

 private:
  const uint8_t* base_;
  size_t count_, stride_;
};

/// How far rays look for cover, metres: a room corner darkens, a wall across the yard not.
inline constexpr float kAoRadius = 1.5f;

/// One value per point, 255 open to 0 covered: the share of the hemisphere above the
/// normal that the occluders cover within kAoRadius, nearer cover counting more. Points
/// buried inside a shape get a mid value so the shading next to them does not run dark.
std::vector<uint8_t> bakeAmbientOcclusion(const AoPoints& points, const std::vector<Occluder>& occluders);

/// Where the occlusion of the last get() came from.
enum class AoSource { Baked, Memory, Disk };

class AoCache {
 public:
  /// Folder for the files (made when first written); empty keeps the cache in memory only.
  void setFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& folder() const { return folder_; }

  /// The occlusion of `points` among `occluders`: from memory, from a valid file, or baked
  /// and then stored in both. `source` says which.
  const std::vector<uint8_t>& get(const AoPoints& points, const std::vector<Occluder>& occluders, AoSource& source);
  /// The file that holds the bake of inputs with this hash.
  std::string pathFor(uint64_t hash) const;
  /// Bake files kept in the folder: the most recently used, so a changed campus (a new version
  /// of the game) does not leave its old bakes behind for ever, while the few static sets a
  /// run moves between (menus, play) all stay cached.
  static constexpr size_t kFilesKept = 6;
  static uint64_t hashInputs(const AoPoints& points, const std::vector<Occluder>& occluders);

 private:
  bool readFile(uint64_t hash, size_t count, std::vector<uint8_t>& out) const;
  void writeFile(uint64_t hash, const std::vector<uint8_t>& ao) const;
  void pruneFiles() const;

  struct Entry {
    uint64_t hash;
    std::vector<uint8_t> ao;
  };
  std::string folder_;
  std::vector<Entry> memory_;  // the most recent last
};

}  // namespace eng::render
