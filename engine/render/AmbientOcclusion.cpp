#include "engine/render/AmbientOcclusion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/CacheFile.h"

namespace eng::render {

namespace {

constexpr int kRays = 24;
/// Bumped whenever the bake's arithmetic changes, so old files are not taken for new ones.
constexpr uint32_t kFormatVersion = 4;
constexpr char kMagic[4] = {'S', 'M', 'A', 'O'};
constexpr size_t kMemoryEntries = 3;
/// Cell of the occluder grid on the ground plane, metres.
constexpr float kCell = 2.0f;
/// Occlusion of a point inside a shape: about that of a floor in a room's corner.
constexpr uint8_t kBuriedValue = 150;
/// The darkest a point may get: cover dims the sky's light, it never leaves black.
constexpr float kFloor = 0.28f;

uint64_t fnv(uint64_t h, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}
constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull;

/// Directions over the hemisphere around +Z, denser towards the pole (cosine-weighted),
/// on a golden-angle spiral so they spread evenly without randomness.
struct RaySet {
  Vec3 dir[kRays];
  RaySet() {
    for (int i = 0; i < kRays; ++i) {
      float r = std::sqrt((float(i) + 0.5f) / float(kRays));
      float a = float(i) * 2.39996323f;
      dir[i] = {r * std::cos(a), r * std::sin(a), std::sqrt(std::max(0.0f, 1 - r * r))};
    }
  }
};

/// Distance along the ray to where it enters the box, or a negative value when it misses
/// within `maxT`; 0 when the origin is inside.
float hitBox(const Occluder& b, Vec3 origin, Vec3 dir, float maxT) {
  const Vec3 rel = origin - b.center;
  float t0 = 0, t1 = maxT;
  const float half[3] = {b.half.x, b.half.y, b.half.z};
  for (int k = 0; k < 3; ++k) {
    float o = dot(rel, b.axis[k]), d = dot(dir, b.axis[k]);
    if (std::fabs(d) < 1e-8f) {
      if (std::fabs(o) > half[k]) return -1;
      continue;
    }
    float inv = 1.0f / d;
    float a = (-half[k] - o) * inv, c = (half[k] - o) * inv;
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return -1;
  }
  return t0;
}

bool inside(const Occluder& b, Vec3 p) {
  const Vec3 rel = p - b.center;
  constexpr float kSkin = 0.01f;  // a point on a face is not inside
  return std::fabs(dot(rel, b.axis[0])) < b.half.x - kSkin && std::fabs(dot(rel, b.axis[1])) < b.half.y - kSkin &&
         std::fabs(dot(rel, b.axis[2])) < b.half.z - kSkin;
}

/// The occluders whose bounds reach each cell of a grid over the ground plane.
struct Grid {
  float x0 = 0, z0 = 0;
  int nx = 1, nz = 1;
  std::vector<std::vector<uint32_t>> cells;

  explicit Grid(const std::vector<Occluder>& occluders) {
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    std::vector<float> ext(occluders.size() * 4);
    for (size_t i = 0; i < occluders.size(); ++i) {
      const Occluder& o = occluders[i];
      float ex = 0, ez = 0;
      for (int k = 0; k < 3; ++k) {
        float h = k == 0 ? o.half.x : k == 1 ? o.half.y : o.half.z;
        ex += std::fabs(o.axis[k].x) * h;
        ez += std::fabs(o.axis[k].z) * h;
      }
      ext[i * 4 + 0] = o.center.x - ex, ext[i * 4 + 1] = o.center.z - ez;
      ext[i * 4 + 2] = o.center.x + ex, ext[i * 4 + 3] = o.center.z + ez;
      minX = std::min(minX, ext[i * 4]), minZ = std::min(minZ, ext[i * 4 + 1]);
      maxX = std::max(maxX, ext[i * 4 + 2]), maxZ = std::max(maxZ, ext[i * 4 + 3]);
    }
    if (occluders.empty()) minX = minZ = maxX = maxZ = 0;
    x0 = minX - kAoRadius, z0 = minZ - kAoRadius;
    nx = std::clamp(int((maxX - minX + 2 * kAoRadius) / kCell) + 1, 1, 1024);
    nz = std::clamp(int((maxZ - minZ + 2 * kAoRadius) / kCell) + 1, 1, 1024);
    cells.resize(size_t(nx) * size_t(nz));
    for (size_t i = 0; i < occluders.size(); ++i) {
      int ax = cellX(ext[i * 4]), az = cellZ(ext[i * 4 + 1]), bx = cellX(ext[i * 4 + 2]), bz = cellZ(ext[i * 4 + 3]);
      for (int z = az; z <= bz; ++z)
        for (int x = ax; x <= bx; ++x) cells[size_t(z) * size_t(nx) + size_t(x)].push_back(uint32_t(i));
    }
  }
  int cellX(float x) const { return std::clamp(int((x - x0) / kCell), 0, nx - 1); }
  int cellZ(float z) const { return std::clamp(int((z - z0) / kCell), 0, nz - 1); }
};

}  // namespace

std::vector<uint8_t> bakeAmbientOcclusion(const AoPoints& points, const std::vector<Occluder>& occluders) {
  static const RaySet rays;
  std::vector<uint8_t> out(points.size(), 255);
  if (occluders.empty()) return out;
  const Grid grid(occluders);
  std::vector<uint32_t> stamp(occluders.size(), 0), candidates;
  uint32_t visit = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const AoPoint point = points[i];
    const Vec3 p = point.position;
    Vec3 n = point.normal.normalized();
    if (n.lengthSquared() < 0.5f) continue;
    candidates.clear();
    ++visit;
    const int ax = grid.cellX(p.x - kAoRadius), bx = grid.cellX(p.x + kAoRadius);
    const int az = grid.cellZ(p.z - kAoRadius), bz = grid.cellZ(p.z + kAoRadius);
    bool buried = false;
    for (int z = az; z <= bz && !buried; ++z)
      for (int x = ax; x <= bx; ++x)
        for (uint32_t o : grid.cells[size_t(z) * size_t(grid.nx) + size_t(x)]) {
          if (stamp[o] == visit) continue;
          stamp[o] = visit;
          if (inside(occluders[o], p)) buried = true;
          candidates.push_back(o);
        }
    if (buried) {
      out[i] = kBuriedValue;
      continue;
    }
    // A basis around the normal; the start is lifted off the surface so it does not hit itself.
    const Vec3 t = (std::fabs(n.y) < 0.9f ? cross(Vec3::up(), n) : cross(Vec3::right(), n)).normalized();
    const Vec3 b = cross(n, t);
    const Vec3 origin = p + n * 0.02f;
    float cover = 0;
    for (const Vec3& d : rays.dir) {
      const Vec3 dir = t * d.x + b * d.y + n * d.z;
      float nearest = kAoRadius;
      for (uint32_t o : candidates) {
        float hit = hitBox(occluders[o], origin, dir, nearest);
        if (hit >= 0 && hit < nearest) nearest = hit;
      }
      if (nearest < kAoRadius) cover += 1 - (nearest / kAoRadius) * (nearest / kAoRadius);
    }
    const float open = std::max(kFloor, 1 - cover / float(kRays) * 1.5f);
    out[i] = uint8_t(std::lround(open * 255));
  }
  return out;
}

uint64_t AoCache::hashInputs(const AoPoints& points, const std::vector<Occluder>& occluders) {
  uint64_t h = fnv(kFnvBasis, &kFormatVersion, sizeof kFormatVersion);
  // Point by point: the same hash as of one array of them, so a bake read in place finds the
  // files of one made from a copy.
  if (points.stride() == sizeof(AoPoint)) h = fnv(h, points.bytes(0), points.size() * sizeof(AoPoint));
  else
    for (size_t i = 0; i < points.size(); ++i) h = fnv(h, points.bytes(i), sizeof(AoPoint));
  h = fnv(h, occluders.data(), occluders.size() * sizeof(Occluder));
  const uint64_t counts[2] = {points.size(), occluders.size()};
  return fnv(h, counts, sizeof counts);
}

std::string AoCache::pathFor(uint64_t hash) const {
  char name[40];
  std::snprintf(name, sizeof name, "ao-%016llx.bin", static_cast<unsigned long long>(hash));
  return (std::filesystem::path(folder_) / name).string();
}

bool AoCache::readFile(uint64_t hash, size_t count, std::vector<uint8_t>& out) const {
  uint32_t version = 0;
  uint64_t storedHash = 0, storedCount = 0, checksum = 0;
  constexpr size_t kHeader = 4 + sizeof version + sizeof storedHash + sizeof storedCount + sizeof checksum;
  const std::optional<std::string> file = readCacheFile(pathFor(hash), kHeader + count);
  if (!file || file->size() != kHeader + count) return false;
  auto take = [at = file->data() + 4](auto& field) mutable {
    std::memcpy(&field, at, sizeof field);
    at += sizeof field;
  };
  take(version), take(storedHash), take(storedCount), take(checksum);
  if (std::memcmp(file->data(), kMagic, 4) != 0 || version != kFormatVersion || storedHash != hash ||
      storedCount != count)
    return false;
  out.assign(file->begin() + long(kHeader), file->end());
  return fnv(kFnvBasis, out.data(), out.size()) == checksum;
}

void AoCache::writeFile(uint64_t hash, const std::vector<uint8_t>& ao) const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::string path = pathFor(hash), temp = path + ".tmp";
  if (!clearCachePath(path) || !clearCachePath(temp)) return;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return;  // a read-only data folder: the bake still serves this run from memory
    const uint64_t count = ao.size(), checksum = fnv(kFnvBasis, ao.data(), ao.size());
    out.write(kMagic, 4);
    out.write(reinterpret_cast<const char*>(&kFormatVersion), sizeof kFormatVersion);
    out.write(reinterpret_cast<const char*>(&hash), sizeof hash);
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    out.write(reinterpret_cast<const char*>(ao.data()), std::streamsize(ao.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  // Whole or not at all: a run stopped mid-write leaves the old file or none.
  std::filesystem::rename(temp, path, ec);
  if (ec) std::filesystem::remove(temp, ec);
  pruneFiles();
}

void AoCache::pruneFiles() const {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> bakes;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 23 && name.rfind("ao-", 0) == 0 && name.compare(19, 4, ".bin") == 0)
      bakes.emplace_back(fs::last_write_time(entry.path(), ec), entry.path());
  }
  if (bakes.size() <= kFilesKept) return;
  std::sort(bakes.begin(), bakes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = kFilesKept; i < bakes.size(); ++i) fs::remove(bakes[i].second, ec);
}

const std::vector<uint8_t>& AoCache::get(const AoPoints& points, const std::vector<Occluder>& occluders,
                                         AoSource& source) {
  const uint64_t hash = hashInputs(points, occluders);
  for (size_t i = 0; i < memory_.size(); ++i)
    if (memory_[i].hash == hash && memory_[i].ao.size() == points.size()) {
      std::rotate(memory_.begin() + long(i), memory_.begin() + long(i) + 1, memory_.end());
      source = AoSource::Memory;
      return memory_.back().ao;
    }
  Entry entry{hash, {}};
  // Nothing to bake is not worth a file.
  const bool useFile = !folder_.empty() && !points.empty();
  if (useFile && readFile(hash, points.size(), entry.ao)) {
    source = AoSource::Disk;
    // Used again: the newest, so pruning keeps it.
    std::error_code ec;
    std::filesystem::last_write_time(pathFor(hash), std::filesystem::file_time_type::clock::now(), ec);
  } else {
    entry.ao = bakeAmbientOcclusion(points, occluders);
    source = AoSource::Baked;
    if (useFile) writeFile(hash, entry.ao);
  }
  if (memory_.size() >= kMemoryEntries) memory_.erase(memory_.begin());
  memory_.push_back(std::move(entry));
  return memory_.back().ao;
}

}  // namespace eng::render
