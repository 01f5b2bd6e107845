#pragma once
// The merged static campus cut into square cells of the ground plane, so that a frame
// sends the software rasteriser only the cells its camera can see. Each triangle goes to the cell
// under its centre, and a cell's bounds are those of its own triangles, so a wall across a
// border is never cut off at the screen's edge; a vertex shared across a border is stored
// once per cell, so that every cell is one contiguous range of vertices and indices.
// Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshBatch.h"
#include "engine/render/OccluderRaster.h"

namespace eng::render {

struct StaticChunk {
  glm::vec3 min{0.0f}, max{0.0f};  // bounds of its triangles
  uint32_t firstIndex = 0;
  /// Indices of shadow-casting triangles, which come first in the chunk.
  uint32_t casterIndices = 0;
  uint32_t indexCount = 0;
  uint32_t firstVertex = 0, lastVertex = 0;
  /// Its clusters, in order, covering its indices without gaps.
  uint32_t firstCluster = 0, clusterCount = 0;
};

/// A run of a chunk's triangles, tested on its own: one side of a wall, a stretch of floor,
/// a small shape whole. A flat cluster (all its triangles facing one way) is dropped whenever
/// the camera is behind its plane, as the GPU would drop each of its triangles.
struct StaticCluster {
  glm::vec3 min{0.0f}, max{0.0f};
  /// A flat cluster's normal and a point of its plane; else the axis of the cone its
  /// normals span, with the cosine of the cone's half angle (-1: no test).
  glm::vec3 normal{0.0f}, point{0.0f};
  float coneCos = -1.0f;
  bool flat = false;
  uint32_t firstIndex = 0, indexCount = 0;
  uint32_t lowVertex = 0, highVertex = 0;
};

struct ChunkedMesh {
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<StaticChunk> chunks;
  std::vector<StaticCluster> clusters;
};

/// Most triangles in one cluster: small enough that a cluster's box is a good fit, large
/// enough that a view keeps a few hundred draws.
inline constexpr uint32_t kClusterTriangles = 48;
/// Largest extent of a cluster along any axis, metres, unless a single triangle is larger.
inline constexpr float kClusterReach = 3.0f;

/// Regroups a merged mesh whose first `casterIndices` indices are the shadow casters into
/// chunks of `cell` x `cell` metres, keeping the triangles' order within each chunk and
/// within its casters and the rest, and cuts each chunk into clusters.
ChunkedMesh chunkMesh(const std::vector<BatchVertex>& vertices, const std::vector<uint32_t>& indices,
                      size_t casterIndices, float cell);

/// True when the camera sees only the backs of the cluster's triangles, which the GPU would
/// drop one by one.
bool facesAway(const StaticCluster& cluster, glm::vec3 camera);

/// The six planes of a view volume, for keeping what may be inside it.
struct Frustum {
  glm::vec4 planes[6];
  static Frustum fromMatrix(const glm::mat4& viewProj);
  /// False only when the box lies wholly outside one plane (so never for a box in view).
  bool mayContain(glm::vec3 min, glm::vec3 max) const;
};

class StaticChunks {
 public:
  /// Side of a chunk, metres: a few rooms across, so a view keeps a fraction of the campus
  /// in a few dozen ranges.
  static constexpr float kCell = 12.0f;

  /// `occluders`: solid faces of the same set, which hide the chunks wholly behind them.
  void upload(ChunkedMesh mesh, std::vector<OccluderFace> occluders = {});
  /// Draws the chunks that may be in `viewProj`'s volume and are not hidden behind the
  /// occluders (all with `cull` false) with the lit program bound. Returns the draw calls.
  int draw(const glm::mat4& viewProj, bool cull);
  /// Draws the whole set in one draw call (triangles numbered from the buffer's start).
  void drawAll() const { batch_.draw(); }
  size_t indexCount() const { return batch_.indexCount(); }
  /// Draws every chunk's shadow casters with the depth program bound. Returns the draw calls.
  int drawCasters();
  size_t vertexCount() const { return batch_.vertexCount(); }
  size_t chunkCount() const { return chunks_.size(); }
  bool hasCasters() const;
  /// Chunks drawn by the last draw().
  size_t chunksDrawn() const { return drawn_; }
  /// Clusters of the chunks in view that the last draw() dropped: facing away, outside the
  /// view, hidden behind the occluders.
  size_t clustersDropped() const { return clustersDropped_; }
  /// After draw() with culling on: true when a box lies wholly behind the occluders drawn for
  /// that frame (false when none were, or with culling off), for culling moving things too.
  bool hidesBox(glm::vec3 min, glm::vec3 max) const { return rasterLive_ && raster_.hides(min, max); }
  /// Chunks in view that the last draw() skipped as hidden, and the indices it drew.
  size_t chunksHidden() const { return hidden_; }
  size_t indicesDrawn() const { return indicesDrawn_; }
  size_t occluderCount() const { return occluders_.size(); }
  void release();

 private:
  /// Marks the chunks to draw this frame in `visible_`, and their clusters in `clusterVisible_`.
  void pickVisible(const glm::mat4& viewProj);

  MeshBatch batch_;
  std::vector<StaticChunk> chunks_;
  std::vector<StaticCluster> clusters_;
  std::vector<uint8_t> clusterVisible_;
  bool rasterLive_ = false;
  size_t clustersDropped_ = 0;
  std::vector<OccluderFace> occluders_;
  OccluderRaster raster_;
  std::vector<uint8_t> visible_;
  size_t drawn_ = 0, hidden_ = 0, indicesDrawn_ = 0;
};

}  // namespace eng::render
