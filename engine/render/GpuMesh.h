#pragma once
// One procedural mesh on the GPU, drawn many times per frame with per-instance
// model rows and colours. Internal to engine/render.
#include <epoxy/gl.h>

#include "engine/render/MeshBuilder.h"

namespace eng::render {

/// Per-instance data of the lit program: model matrix rows and colour (64 bytes).
struct InstanceData {
  float row0[4], row1[4], row2[4];
  float color[4];
};

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void upload(const MeshData& mesh);
  /// Points the instance attributes at `instances`, `firstInstance` records in. GLES 3.0 has
  /// no base-instance draw, so each bucket re-points the attributes instead.
  void drawInstanced(GLuint instances, size_t firstInstance, GLsizei count) const;
  /// Draws with the instance attributes disabled (constant attributes apply).
  void draw() const;
  /// Instanced draw with one vec4 per instance at location 3 (blob shadows).
  void drawWithVec4Instances(GLuint instances, size_t firstInstance, GLsizei count) const;
  void release();
  GLsizei vertexCount() const { return count_; }

 private:
  GLuint vao_ = 0, vbo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace eng::render
