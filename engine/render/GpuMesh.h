#pragma once
// One small mesh on the GPU, drawn alone (the sign lettering quad). Internal.
#include <epoxy/gl.h>

#include "engine/render/MeshBuilder.h"

namespace eng::render {

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void upload(const IndexedMesh& mesh);
  /// Draws the mesh; attributes other than position and normal keep their constant values.
  void draw() const;
  void release();
  /// Indices drawn.
  GLsizei indexCount() const { return count_; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei count_ = 0;
};

}  // namespace eng::render
