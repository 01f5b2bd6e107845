#pragma once
// Static meshes merged into one vertex buffer in world space with their colours
// baked per vertex, so hundreds of walls and floors cost one draw. Internal to engine/render.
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
};

class StaticBatch {
 public:
  StaticBatch() = default;
  ~StaticBatch();
  StaticBatch(const StaticBatch&) = delete;
  StaticBatch& operator=(const StaticBatch&) = delete;

  /// Appends `mesh` moved by `model` in `color` to `out` (CPU side).
  static void append(std::vector<BatchVertex>& out, const MeshData& mesh, const glm::mat4& model, Color color);
  void upload(const std::vector<BatchVertex>& vertices);
  /// Draws everything with the lit program bound (sets identity model rows).
  void draw() const;
  size_t vertexCount() const { return size_t(count_); }
  void release();

 private:
  GLuint vao_ = 0, vbo_ = 0;
  GLsizei count_ = 0;
  size_t capacity_ = 0;
};

}  // namespace eng::render
