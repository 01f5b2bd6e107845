#pragma once
// Meshes merged into one vertex buffer in world space with their colours baked per
// vertex, so hundreds of walls, floors and body parts cost one draw. The static set is
// merged when it changes; moving meshes are merged again every frame. Internal.
//
// Why not GPU instancing: Mesa's software rasteriser runs the vertex stage on the calling
// thread and pays about 60 us per instance, so 300 body parts cost 18 ms; transforming
// them here costs a few nanoseconds per vertex and one draw.
#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Visual.h"
#include "engine/render/MeshBuilder.h"

namespace eng::render {

struct BatchVertex {
  Vec3 position;
  Vec3 normal;
  uint8_t color[4];
  /// Material id, ambient occlusion (255 open, 0 fully covered), and the broad noise under
  /// the vertex (two channels, filled in when the batch is merged).
  uint8_t surface[4];
};

class MeshBatch {
 public:
  MeshBatch() = default;
  ~MeshBatch();
  MeshBatch(const MeshBatch&) = delete;
  MeshBatch& operator=(const MeshBatch&) = delete;

  /// Appends `mesh` moved by `model` in `color` and `material`, unoccluded (CPU side).
  static void append(std::vector<BatchVertex>& vertices, std::vector<uint32_t>& indices, const IndexedMesh& mesh,
                     const glm::mat4& model, Color color, Material material = Material::Plain);
  /// Replaces the buffer's contents; `streaming` for data rewritten every frame.
  void upload(const std::vector<BatchVertex>& vertices, const std::vector<uint32_t>& indices, bool streaming);
  /// Draws everything with the lit (or the shadow) program bound.
  void draw() const;
  /// Draws the first `indexCount` indices only (the shadow casters, which come first).
  void drawFirst(size_t indexCount) const;
  /// Draws `count` indices from `first`, which name vertices in [lowVertex, highVertex] only.
  void drawRange(size_t first, size_t count, uint32_t lowVertex, uint32_t highVertex) const;
  size_t indexCount() const { return size_t(count_); }
  size_t vertexCount() const { return vertices_; }
  void release();

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
  size_t vertices_ = 0;
  std::vector<uint32_t> uploadedIndices_;  // streaming batches keep their index list while the set of shapes stays
};

}  // namespace eng::render
