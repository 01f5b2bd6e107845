#include "engine/render/MeshBatch.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/Shaders.h"

namespace eng::render {

using namespace shaders;

namespace {
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); }
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }
}  // namespace

MeshBatch::~MeshBatch() { release(); }

void MeshBatch::release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = ibo_ = 0;
  count_ = 0;
  vertices_ = 0;
  uploadedIndices_.clear();
}

void MeshBatch::append(std::vector<BatchVertex>& out, std::vector<uint32_t>& indices, const IndexedMesh& mesh,
                         const glm::mat4& model, Color color, Material material) {
  const uint32_t base = uint32_t(out.size());
  for (uint32_t i : mesh.indices) indices.push_back(base + i);
  // Cofactor of the 3x3 part: the inverse-transpose up to scale, and defined for flat
  // scales (a plane with zero height) where the inverse is not.
  const glm::vec3 c0(model[0]), c1(model[1]), c2(model[2]);
  const glm::mat3 normalMatrix(glm::cross(c1, c2), glm::cross(c2, c0), glm::cross(c0, c1));
  const uint8_t c[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  const glm::mat3 rotScale(model);
  const glm::vec3 translation(model[3]);
  for (const MeshVertex& v : mesh.vertices) {
    glm::vec3 p = rotScale * glm::vec3(v.position.x, v.position.y, v.position.z) + translation;
    // The shader normalises per fragment, so a scaled normal is fine here.
    glm::vec3 n = normalMatrix * glm::vec3(v.normal.x, v.normal.y, v.normal.z);
    out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c[0], c[1], c[2], c[3]}, {uint8_t(material), 255, 0, 0}});
  }
}

void MeshBatch::upload(const std::vector<BatchVertex>& vertices, const std::vector<uint32_t>& indices, bool streaming) {
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, normal)));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, color)));
    glEnableVertexAttribArray(kSurface);
    glVertexAttribPointer(kSurface, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex), byteOffset(offsetof(BatchVertex, surface)));
  }
  // Re-specifying the whole store gives the driver fresh memory instead of waiting for the
  // previous frame's draw to finish reading the old one.
  const GLenum usage = streaming ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(BatchVertex)), vertices.data(), usage);
  // Moving meshes change their vertices every frame but their triangles only when meshes
  // come or go, so the index list is sent again only then.
  if (!streaming || indices != uploadedIndices_) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), usage);
    if (streaming) uploadedIndices_ = indices;
  }
  glBindVertexArray(0);
  count_ = GLsizei(indices.size());
  vertices_ = vertices.size();
}

void MeshBatch::draw() const { drawFirst(size_t(count_)); }

void MeshBatch::drawFirst(size_t indexCount) const {
  const GLsizei n = std::min(count_, GLsizei(indexCount));
  if (n <= 0) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_INT, nullptr);
}

void MeshBatch::drawRange(size_t first, size_t count, uint32_t lowVertex, uint32_t highVertex) const {
  if (!count || first + count > size_t(count_)) return;
  glBindVertexArray(vao_);
  glDrawRangeElements(GL_TRIANGLES, lowVertex, highVertex, GLsizei(count), GL_UNSIGNED_INT, byteOffset(first * 4));
}

}  // namespace eng::render
