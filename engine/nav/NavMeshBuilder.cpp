/*
 * Turns triangles into a tiled Detour mesh by running Recast once per tile. buildNavMesh first
 * checks the bounds and the tile count, then works out each triangle's x/z extents. Worker threads
 * claim tile numbers from a shared counter, and each result goes into its own slot, so the slots
 * need no lock. Only after all workers have joined does the calling thread add the tiles to the
 * mesh, which then owns their data.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace eng {

// Bits 0, 1 and 2 of a corner's number pick the side along axes 0, 1 and 2: corner 6 (binary 110)
// lies at minus on the first axis and plus on the other two. The face windings hold for
// right-handed axes; a mirrored set would turn every face inward.
void NavGeometry::addBox(const float c[3], const float h[3], const float a[3][3]) {
  int base = int(verts.size() / 3);
  for (int i = 0; i < 8; ++i) {
    float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f, sz = (i & 4) ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k) verts.push_back(c[k] + a[0][k] * h[0] * sx + a[1][k] * h[1] * sy + a[2][k] * h[2] * sz);
  }
  // Counter-clockwise seen from outside, as Recast expects (its up-facing test uses the winding).
  static const int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 2, 3}, {0, 3, 1},
                                    {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (auto& f : kFaces)
    for (int k : f) tris.push_back(base + k);
}

// The hash depends on order: the same boxes added in another sequence give another value, and so a
// new build.
uint64_t NavGeometry::hash() const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over the raw bytes
  auto mix = [&](const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(verts.data(), verts.size() * sizeof(float));
  mix(tris.data(), tris.size() * sizeof(int));
  return h;
}

// The mesh comes from Detour's allocator, so plain delete would not match. Freeing it also frees
// the tiles handed over with DT_TILE_FREE_DATA.
void NavMeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }

namespace {

// `data` stays null for a tile without walkable surface. Otherwise the holder owns the buffer
// until addTile takes it.
struct TileData {
  int tx = 0, ty = 0;
  unsigned char* data = nullptr;
  int size = 0;
};

// Read by all workers at once and not changed while they run. It only points at the geometry and
// settings, so both must outlive the join.
struct TileInput {
  const NavGeometry* geom;
  const NavBuildSettings* s;
  std::vector<float> triMinX, triMaxX, triMinZ, triMaxZ;
  float bmin[3], bmax[3];
};

// One tile through the Recast pipeline; returns Detour tile data or nothing.
TileData buildTile(const TileInput& in, int tx, int ty, rcContext& ctx) {
  const NavBuildSettings& s = *in.s;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Sizes become whole cells, rounded to the strict side: height and radius up, climb down. A 0.4
  // m radius on 0.3 m cells is 1.33, so 2 cells, and walls are kept 0.6 m away.
  cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = int(12 / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // Areas count cells: at 0.3 m, 64 cells are 5.76 square metres. Smaller isolated islands are
  // dropped, and regions below 400 cells are merged with neighbours where possible.
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  // Six is also the most vertices Detour accepts per polygon.
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileSize;
  // Each tile is built with a margin of its neighbours' geometry, so erosion and regions come out
  // right at the seam. With a radius of 2 cells the border is 5, and a 64-cell tile is rasterized
  // as 74 x 74.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  const float tw = cfg.tileSize * cfg.cs;
  // With 19.2 m tiles and a 1.5 m border, tile 1 covers 17.7 to 39.9 m from the origin. Height is
  // not tiled: every tile spans the full y range.
  cfg.bmin[0] = in.bmin[0] + tx * tw - cfg.borderSize * cfg.cs;
  cfg.bmin[1] = in.bmin[1];
  cfg.bmin[2] = in.bmin[2] + ty * tw - cfg.borderSize * cfg.cs;
  cfg.bmax[0] = in.bmin[0] + (tx + 1) * tw + cfg.borderSize * cfg.cs;
  cfg.bmax[1] = in.bmax[1];
  cfg.bmax[2] = in.bmin[2] + (ty + 1) * tw + cfg.borderSize * cfg.cs;

  std::vector<int> tris;
  const auto& gt = in.geom->tris;
  // Keeps the triangles whose x/z extents touch the bordered tile; this can let in a few that only
  // pass its corner, which rasterizing clips away.
  for (size_t t = 0; t < gt.size() / 3; ++t)
    if (in.triMaxX[t] >= cfg.bmin[0] && in.triMinX[t] <= cfg.bmax[0] && in.triMaxZ[t] >= cfg.bmin[2] &&
        in.triMinZ[t] <= cfg.bmax[2])
      tris.insert(tris.end(), gt.begin() + long(t * 3), gt.begin() + long(t * 3 + 3));
  TileData out{tx, ty};
  if (tris.empty()) return out;
  const int nt = int(tris.size() / 3);
  const float* verts = in.geom->verts.data();
  const int nv = int(in.geom->verts.size() / 3);

  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  // Zero means not walkable. The marking below raises only triangles within the slope limit;
  // steeper ones are still rasterized and act as obstacles.
  std::vector<unsigned char> areas(size_t(nt), 0);
  bool ok = rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  if (ok) {
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    ok = rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb);
  }
  if (ok) {
    // This filter makes spans walkable again and the next two take walkability away, so running it
    // later could bring back ledges they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    // Each stage reads the output of the one before, and the chain stops at the first failure. The
    // frees at the end run either way.
    ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
         rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
         rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea) &&
         rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
         rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
         rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
  }
  if (ok && pmesh->npolys > 0) {
    // A polygon with no flag set fails Detour's default filter, so queries and agents never enter
    // it.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // Detour wants these in metres, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tx;
    p.tileY = ty;
    // These bounds no longer include the border, so the tile fits its place in the Detour grid
    // exactly.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) out.data = nullptr;
  }
  rcFreeHeightField(hf);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  return out;
}

}  // namespace

// `error` is filled only for the refusals below. Empty geometry, a failed mesh init or no usable
// tile return null and leave it untouched.
NavMeshPtr buildNavMesh(const NavGeometry& geom, const NavBuildSettings& s, std::string* error) {
  if (geom.empty()) return nullptr;
  TileInput in{&geom, &s, {}, {}, {}, {}, {}, {}};
  rcCalcBounds(geom.verts.data(), int(geom.verts.size() / 3), in.bmin, in.bmax);
  const auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  const double tileWidth = double(s.tileSize) * s.cellSize;
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(in.bmin[k]) || !std::isfinite(in.bmax[k]))
      return refuse("navigation mesh refused: the geometry's bounds are not finite");
  // Written as a negation so that a NaN width is refused too.
  if (!(tileWidth > 0)) return refuse("navigation mesh refused: tiles have no width");
  // Counted in double: the grid of a far-flung box does not fit an int.
  const double gridX = std::max(1.0, std::ceil((double(in.bmax[0]) - in.bmin[0]) / tileWidth));
  // A flat extent still gets one tile. 100 m over 19.2 m tiles is 5.2, so 6 tiles.
  const double gridY = std::max(1.0, std::ceil((double(in.bmax[2]) - in.bmin[2]) / tileWidth));
  if (gridX * gridY > double(kMaxNavTiles)) {
    char why[160];
    std::snprintf(why, sizeof why, "navigation mesh refused: %.0f x %.0f m needs %.0f tiles, more than %ld",
                  double(in.bmax[0]) - in.bmin[0], double(in.bmax[2]) - in.bmin[2], gridX * gridY, kMaxNavTiles);
    return refuse(why);
  }
  const size_t nt = geom.tris.size() / 3;
  in.triMinX.resize(nt);
  in.triMaxX.resize(nt);
  in.triMinZ.resize(nt);
  in.triMaxZ.resize(nt);
  // Done once here, because every tile tests every triangle against these extents.
  for (size_t t = 0; t < nt; ++t) {
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* v = &geom.verts[size_t(geom.tris[t * 3 + k]) * 3];
      x0 = std::min(x0, v[0]);
      x1 = std::max(x1, v[0]);
      z0 = std::min(z0, v[2]);
      z1 = std::max(z1, v[2]);
    }
    in.triMinX[t] = x0;
    in.triMaxX[t] = x1;
    in.triMinZ[t] = z0;
    in.triMaxZ[t] = z1;
  }
  const float tw = s.tileSize * s.cellSize;
  const int tilesX = int(gridX);
  const int tilesY = int(gridY);

  // Finds the smallest power of two that holds the grid: 6 x 5 = 30 tiles give 5 bits, so 32 tiles
  // and 2^17 polygons per tile. Tile and polygon bits share 22, because Detour's 32-bit references
  // need at least 10 more for the salt and init fails otherwise.
  int tileBits = 1;
  while ((1 << tileBits) < tilesX * tilesY && tileBits < 14) ++tileBits;
  dtNavMeshParams params{};
  rcVcopy(params.orig, in.bmin);
  params.tileWidth = tw;
  params.tileHeight = tw;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << (22 - tileBits);
  NavMeshPtr mesh(dtAllocNavMesh(), NavMeshDeleter{});
  if (!mesh || dtStatusFailed(mesh->init(&params))) return nullptr;

  // Sized before any thread starts: growing it later would move slots that workers are writing.
  std::vector<TileData> tiles(size_t(tilesX * tilesY));
  std::atomic<int> next{0};
  // Each `next++` hands out a number once, so no two workers build the same tile, and a slow tile
  // holds up only its own thread. In a grid 6 wide, number 8 is x 2, y 1.
  auto worker = [&] {
    rcContext ctx(false);
    for (int i = next++; i < tilesX * tilesY; i = next++) tiles[size_t(i)] = buildTile(in, i % tilesX, i / tilesX, ctx);
  };
  int threads = std::clamp(s.threads, 1, 8);
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too; a setting of 1 or less starts no extra
  // thread.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();

  int added = 0;
  // Adding links a tile to its neighbours and changes the shared mesh, so it stays on one thread.
  for (TileData& t : tiles) {
    if (!t.data) continue;
    // On success the mesh owns the buffer and frees it. On failure it is still ours to free.
    if (dtStatusSucceed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) ++added;
    else dtFree(t.data);
  }
  return added > 0 ? mesh : nullptr;
}

}  // namespace eng
