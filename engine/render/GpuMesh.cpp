/*
 * Keeps one indexed mesh in a vertex array and two buffers that this object owns. upload()
 * replaces whatever was there and draw() issues the whole index list, so an upload has to come
 * first. Uploading, drawing and releasing all need the GL context current.
 */
#include "engine/render/GpuMesh.h"

#include <cstdint>

#include "engine/render/Shaders.h"

namespace eng::render {

using namespace shaders;

namespace {
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); }
}  // namespace

GpuMesh::~GpuMesh() { release(); }

// Zeroing the names makes a repeated call harmless, which upload() and the destructor rely on.
void GpuMesh::release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = ibo_ = 0;
  count_ = 0;
}

void GpuMesh::upload(const IndexedMesh& mesh) {
  release();
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
               GL_STATIC_DRAW);
  // The vertex array records this binding, so it must be bound already; draw() then binds nothing
  // else.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * 4), mesh.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, normal)));
  glBindVertexArray(0);
  count_ = GLsizei(mesh.indices.size());
}

void GpuMesh::draw() const {
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace eng::render
