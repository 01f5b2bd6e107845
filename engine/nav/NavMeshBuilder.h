#pragma once
// Internal to engine/nav: turns solid boxes into a tiled Detour navigation mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace eng {

/// Walkable geometry as triangles, metres, y up.
struct NavGeometry {
  std::vector<float> verts;  // x, y, z per vertex
  std::vector<int> tris;     // three vertex indices per triangle
  /// Adds an oriented box: centre, half extents and its three unit axes.
  void addBox(const float center[3], const float half[3], const float axes[3][3]);
  /// Hash of the geometry, so an unchanged scene reuses its mesh.
  uint64_t hash() const;
  bool empty() const { return tris.empty(); }
};

/// Build settings; the agent sizes decide what counts as passable.
struct NavBuildSettings {
  float cellSize = 0.3f;       ///< metres; finer costs build time, coarser closes narrow gaps
  float cellHeight = 0.05f;    ///< metres; agents stand up to this much above the floor
  float agentHeight = 1.8f;    ///< metres
  float agentRadius = 0.4f;    ///< metres; walls are kept this far away
  float agentMaxClimb = 0.4f;  ///< metres
  float agentMaxSlope = 45;    ///< degrees
  int tileSize = 64;           ///< cells per tile side
  int threads = 2;             ///< tiles are built on this many threads
};

struct NavMeshDeleter {
  void operator()(dtNavMesh* m) const;
};
using NavMeshPtr = std::shared_ptr<dtNavMesh>;

/// Most tiles a mesh may have: a 64 x 64 grid, about 1.2 km square with the default settings.
/// Each tile is built and kept in memory, so a grid much larger stalls the load for minutes.
constexpr long kMaxNavTiles = 64 * 64;

/// Builds the mesh, or nullptr when the geometry yields no walkable surface. Geometry whose
/// tile grid would exceed kMaxNavTiles (or whose bounds are not finite) is refused before
/// anything is allocated: nullptr, with the reason in `error` when given.
NavMeshPtr buildNavMesh(const NavGeometry& geometry, const NavBuildSettings& settings, std::string* error = nullptr);

}  // namespace eng
