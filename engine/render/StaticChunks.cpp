/*
 * Sorts a merged mesh's triangles by ground cell into contiguous chunks, then draws the chunks a
 * camera may see. chunkMesh lays out vertices and indices in chunk order; upload takes that
 * result, and both draw methods rely on its offsets. When culling, pickVisible fills visible_ from
 * the view planes and then from the occluder raster, and draw joins neighbouring marked chunks
 * into single ranges.
 */
#include "engine/render/StaticChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/RenderMath.h"

namespace eng::render {

ChunkedMesh chunkMesh(const std::vector<BatchVertex>& vertices, const std::vector<uint32_t>& indices,
                      size_t casterIndices, float cell) {
  ChunkedMesh out;
  const size_t triangles = indices.size() / 3;
  if (!triangles) return out;
  auto corner = [&](size_t t, int k) { return toGlm(vertices[indices[t * 3 + size_t(k)]].position); };
  std::vector<glm::vec2> centre(triangles);
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (size_t t = 0; t < triangles; ++t) {
    const glm::vec3 c = (corner(t, 0) + corner(t, 1) + corner(t, 2)) / 3.0f;
    centre[t] = {c.x, c.z};
    lo = glm::min(lo, centre[t]), hi = glm::max(hi, centre[t]);
  }
  // A bounded grid: a stray shape kilometres away must not make millions of empty cells.
  constexpr int kMaxCellsPerSide = 256;
  // Clamping the count makes the last row and column take whatever lies beyond the grid. With cell
  // 12 and centres spread over 30, int(2.5) + 1 gives 3 cells.
  const int nx = std::clamp(int((hi.x - lo.x) / cell) + 1, 1, kMaxCellsPerSide);
  const int nz = std::clamp(int((hi.y - lo.y) / cell) + 1, 1, kMaxCellsPerSide);
  // Sort key: the cell, then casters before the rest; a counting sort keeps the order within.
  std::vector<uint32_t> key(triangles), start(size_t(nx) * size_t(nz) * 2 + 1, 0);
  for (size_t t = 0; t < triangles; ++t) {
    const int x = std::clamp(int((centre[t].x - lo.x) / cell), 0, nx - 1);
    const int z = std::clamp(int((centre[t].y - lo.y) / cell), 0, nz - 1);
    // Two keys per cell: with nx 3, x 1 and z 2 the cell is 7, so casters get 14 and the rest 15.
    key[t] = uint32_t(z * nx + x) * 2 + (t * 3 < casterIndices ? 0 : 1);
    // Counted one slot up, so that the running sum leaves each key's first position: counts 2, 0,
    // 3 become starts 0, 2, 2.
    ++start[key[t] + 1];
  }
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<uint32_t> sorted(triangles);
  for (size_t t = 0; t < triangles; ++t) sorted[start[key[t]]++] = uint32_t(t);

  out.indices.reserve(indices.size());
  out.vertices.reserve(vertices.size() + vertices.size() / 8);
  // stamp names the chunk that last copied a vertex, so remap needs no clearing between chunks;
  // the maximum means not copied yet.
  std::vector<uint32_t> remap(vertices.size()), stamp(vertices.size(), std::numeric_limits<uint32_t>::max());
  StaticChunk* chunk = nullptr;
  uint32_t chunkCell = std::numeric_limits<uint32_t>::max();
  for (uint32_t t : sorted) {
    // Only cells with triangles get a chunk. push_back may move the array, so the pointer is taken
    // anew after it.
    if (key[t] / 2 != chunkCell) {
      chunkCell = key[t] / 2;
      out.chunks.push_back({});
      chunk = &out.chunks.back();
      chunk->firstIndex = uint32_t(out.indices.size());
      chunk->firstVertex = uint32_t(out.vertices.size());
      chunk->min = glm::vec3(std::numeric_limits<float>::max());
      chunk->max = glm::vec3(std::numeric_limits<float>::lowest());
    }
    const uint32_t id = uint32_t(out.chunks.size() - 1);
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = indices[size_t(t) * 3 + size_t(k)];
      if (stamp[v] != id) {
        stamp[v] = id;
        remap[v] = uint32_t(out.vertices.size());
        out.vertices.push_back(vertices[v]);
        const glm::vec3 p = toGlm(vertices[v].position);
        chunk->min = glm::min(chunk->min, p), chunk->max = glm::max(chunk->max, p);
      }
      out.indices.push_back(remap[v]);
    }
    chunk->indexCount += 3;
    if (key[t] % 2 == 0) chunk->casterIndices += 3;
    chunk->lastVertex = uint32_t(out.vertices.size() - 1);
  }
  return out;
}

// GLM stores columns, so the rows are gathered first. Clip space keeps -w <= x <= w, which gives
// the planes w + x >= 0 and w - x >= 0, likewise for y and z. They are not normalised: mayContain
// uses only the sign.
Frustum Frustum::fromMatrix(const glm::mat4& m) {
  Frustum f;
  const glm::vec4 row[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]},
                            {m[0][1], m[1][1], m[2][1], m[3][1]},
                            {m[0][2], m[1][2], m[2][2], m[3][2]},
                            {m[0][3], m[1][3], m[2][3], m[3][3]}};
  for (int i = 0; i < 3; ++i) {
    f.planes[i * 2] = row[3] + row[i];
    f.planes[i * 2 + 1] = row[3] - row[i];
  }
  return f;
}

bool Frustum::mayContain(glm::vec3 min, glm::vec3 max) const {
  for (const glm::vec4& p : planes) {
    // The box's corner furthest along the plane's normal.
    const glm::vec3 far(p.x > 0 ? max.x : min.x, p.y > 0 ? max.y : min.y, p.z > 0 ? max.z : min.z);
    // If even this corner is behind the plane, the whole box is.
    if (glm::dot(glm::vec3(p), far) + p.w < 0) return false;
  }
  return true;
}

void StaticChunks::upload(ChunkedMesh mesh, std::vector<OccluderFace> occluders) {
  batch_.upload(mesh.vertices, mesh.indices, false);
  chunks_ = std::move(mesh.chunks);
  occluders_ = std::move(occluders);
}

bool StaticChunks::hasCasters() const {
  return std::any_of(chunks_.begin(), chunks_.end(), [](const StaticChunk& c) { return c.casterIndices > 0; });
}

// Adds to hidden_, so draw() must zero it first.
void StaticChunks::pickVisible(const glm::mat4& viewProj) {
  const Frustum frustum = Frustum::fromMatrix(viewProj);
  visible_.assign(chunks_.size(), 0);
  bool anyInView = false;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    visible_[i] = frustum.mayContain(chunks_[i].min, chunks_[i].max) ? 1 : 0;
    anyInView = anyInView || visible_[i];
  }
  if (!anyInView || occluders_.empty()) return;
  // The camera is where every point's w vanishes: the projection's pole.
  const glm::vec4 pole = glm::inverse(viewProj) * glm::vec4(0, 0, 1, 0);
  if (std::fabs(pole.w) < 1e-12f) return;  // not a perspective view
  raster_.begin(viewProj, glm::vec3(pole) / pole.w);
  for (const OccluderFace& f : occluders_) raster_.addFace(f);
  for (size_t i = 0; i < chunks_.size(); ++i)
    if (visible_[i] && raster_.hides(chunks_[i].min, chunks_[i].max)) visible_[i] = 0, ++hidden_;
}

int StaticChunks::draw(const glm::mat4& viewProj, bool cull) {
  drawn_ = hidden_ = indicesDrawn_ = 0;
  if (cull) pickVisible(viewProj);
  else visible_.assign(chunks_.size(), 1);
  int draws = 0;
  // Runs of chunks to draw go in one draw each: a software rasteriser pays for every draw,
  // and a view keeps whole rows of the grid.
  for (size_t i = 0; i < chunks_.size();) {
    if (!visible_[i]) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < chunks_.size() && visible_[j]) ++j;
    const StaticChunk& a = chunks_[i];
    const StaticChunk& b = chunks_[j - 1];
    // Chunks lie back to back in the index buffer, so a run's length is its end minus its start:
    // 450 + 90 - 0 = 540.
    const uint32_t count = b.firstIndex + b.indexCount - a.firstIndex;
    batch_.drawRange(a.firstIndex, count, a.firstVertex, b.lastVertex);
    drawn_ += j - i;
    indicesDrawn_ += count;
    ++draws;
    i = j;
  }
  return draws;
}

// Ignores the view, since a caster outside it can still throw a shadow into it. A chunk's other
// triangles may separate its casters from the next chunk's, so runs are not joined.
int StaticChunks::drawCasters() {
  int draws = 0;
  for (const StaticChunk& c : chunks_)
    if (c.casterIndices) {
      batch_.drawRange(c.firstIndex, c.casterIndices, c.firstVertex, c.lastVertex);
      ++draws;
    }
  return draws;
}

void StaticChunks::release() {
  batch_.release();
  chunks_.clear();
  occluders_.clear();
  drawn_ = hidden_ = indicesDrawn_ = 0;
}

}  // namespace eng::render
