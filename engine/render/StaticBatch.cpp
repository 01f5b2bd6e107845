/*
 * Collects meshes into one world-space triangle list and draws it in a single call. append()
 * transforms vertices on the CPU into a caller's vector, upload() copies that vector to the GPU,
 * and draw() repeats the last upload until another replaces it.
 */
#include "engine/render/StaticBatch.h"

#include <cstdint>

#include <glm/gtc/matrix_inverse.hpp>

#include "engine/render/Shaders.h"

namespace eng::render {

using namespace shaders;

namespace {
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); }
// Rounds to nearest: 0.5 becomes 128, and 1 becomes 255.
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }
}  // namespace

StaticBatch::~StaticBatch() { release(); }

void StaticBatch::release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = 0;
  count_ = 0;
  // Has to go back to zero with the buffer, or the next upload() could write into a new buffer
  // that has no storage yet.
  capacity_ = 0;
}

void StaticBatch::append(std::vector<BatchVertex>& out, const MeshData& mesh, const glm::mat4& model, Color color) {
  // Keeps normals perpendicular under uneven scaling: with x doubled, (1, 1, 0) turns towards
  // (0.5, 1, 0). The model must be invertible, so no axis may be scaled to zero.
  glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(model));
  const uint8_t c[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  for (const MeshVertex& v : mesh) {
    glm::vec4 p = model * glm::vec4(v.position.x, v.position.y, v.position.z, 1);
    glm::vec3 n = glm::normalize(normalMatrix * glm::vec3(v.normal.x, v.normal.y, v.normal.z));
    out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c[0], c[1], c[2], c[3]}});
  }
}

void StaticBatch::upload(const std::vector<BatchVertex>& vertices) {
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(kPosition);
    // Records the buffer bound at this moment in the vertex array, so later uploads need to bind
    // just the buffer.
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, normal)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, color)));
    glBindVertexArray(0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices.size() * sizeof(BatchVertex);
  // Storage grows but does not shrink: a smaller set overwrites the front, and count_ keeps the
  // stale tail from being drawn.
  if (bytes > capacity_) {
    capacity_ = bytes;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices.data(), GL_STATIC_DRAW);
  } else if (bytes) {
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());
  }
  count_ = GLsizei(vertices.size());
}

void StaticBatch::draw() const {
  // Covers an empty upload and a released batch, whose vertex array is 0.
  if (!count_) return;
  // The vertices are already in world space: the model rows are constant identity attributes.
  glVertexAttrib4f(kRow0, 1, 0, 0, 0);
  glVertexAttrib4f(kRow1, 0, 1, 0, 0);
  glVertexAttrib4f(kRow2, 0, 0, 1, 0);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, count_);
}

}  // namespace eng::render
