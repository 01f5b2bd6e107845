#include "engine/render/GpuMesh.h"

#include <cstdint>

#include "engine/render/Shaders.h"

namespace eng::render {

using namespace shaders;

namespace {
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); }
}  // namespace

GpuMesh::~GpuMesh() { release(); }

void GpuMesh::release() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = vbo_ = 0;
  count_ = 0;
}

void GpuMesh::upload(const MeshData& mesh) {
  release();
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.size() * sizeof(MeshVertex)), mesh.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(kPosition);
  glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(kNormal);
  glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), byteOffset(offsetof(MeshVertex, normal)));
  for (GLuint loc : {GLuint(kColor), GLuint(kRow0), GLuint(kRow1), GLuint(kRow2)}) glVertexAttribDivisor(loc, 1);
  glBindVertexArray(0);
  count_ = GLsizei(mesh.size());
}

void GpuMesh::drawInstanced(GLuint instances, size_t firstInstance, GLsizei count) const {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  size_t base = firstInstance * sizeof(InstanceData);
  const GLuint rows[3] = {kRow0, kRow1, kRow2};
  for (int r = 0; r < 3; ++r) {
    glEnableVertexAttribArray(rows[r]);
    glVertexAttribPointer(rows[r], 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), byteOffset(base + size_t(r) * 16));
  }
  glEnableVertexAttribArray(kColor);
  glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), byteOffset(base + offsetof(InstanceData, color)));
  glDrawArraysInstanced(GL_TRIANGLES, 0, count_, count);
}

void GpuMesh::draw() const {
  glBindVertexArray(vao_);
  for (GLuint loc : {GLuint(kColor), GLuint(kRow0), GLuint(kRow1), GLuint(kRow2)}) glDisableVertexAttribArray(loc);
  glDrawArrays(GL_TRIANGLES, 0, count_);
}

void GpuMesh::drawWithVec4Instances(GLuint instances, size_t firstInstance, GLsizei count) const {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  for (GLuint loc : {GLuint(kColor), GLuint(kRow1), GLuint(kRow2)}) glDisableVertexAttribArray(loc);
  glEnableVertexAttribArray(kRow0);
  glVertexAttribPointer(kRow0, 4, GL_FLOAT, GL_FALSE, 16, byteOffset(firstInstance * 16));
  glDrawArraysInstanced(GL_TRIANGLES, 0, count_, count);
}

}  // namespace eng::render
