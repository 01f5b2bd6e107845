#include "engine/render/StaticChunks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/RenderMath.h"

namespace eng::render {

namespace {

/// Triangles of a chunk go in groups by the way they face, so that the clusters facing away
/// from the camera make long runs to skip: across X, across Z, downwards, then upwards last
/// (floors and the ground, whose pixels the walls and furniture drawn first then cover).
constexpr uint32_t kFacings = 6;

uint32_t facingOf(const std::vector<BatchVertex>& vertices, const uint32_t* corners) {
  glm::vec3 n(0.0f);
  for (int k = 0; k < 3; ++k) {
    const glm::vec3 c = toGlm(vertices[corners[k]].normal);
    const float length = glm::length(c);
    if (length > 1e-12f) n += c / length;
  }
  const glm::vec3 a = glm::abs(n);
  if (a.y >= a.x && a.y >= a.z) return n.y < 0 ? 4 : 5;
  if (a.x >= a.z) return n.x < 0 ? 1 : 0;
  return n.z < 0 ? 3 : 2;
}

/// Cuts every chunk of `mesh` into clusters of consecutive triangles: a face of a grid box
/// or plane comes as a run of triangles sharing one normal, so such runs make flat clusters;
/// a small shape's few triangles of many normals make one cluster with no facing test.
void cutClusters(ChunkedMesh& mesh) {
  constexpr uint32_t kLeastFlatRun = 2;
  auto normalOf = [&](uint32_t index) { return toGlm(mesh.vertices[mesh.indices[index]].normal); };
  for (StaticChunk& chunk : mesh.chunks) {
    chunk.firstCluster = uint32_t(mesh.clusters.size());
    const uint32_t end = chunk.firstIndex + chunk.indexCount;
    StaticCluster* c = nullptr;
    uint32_t clusterFacing = kFacings;
    for (uint32_t i = chunk.firstIndex; i < end; i += 3) {
      // The triangle's own normal when its corners agree on one, else none.
      const glm::vec3 n0 = normalOf(i);
      const bool flatTriangle = glm::dot(n0, normalOf(i + 1)) > 0.9999f * glm::length(n0) * glm::length(normalOf(i + 1)) &&
                                glm::dot(n0, normalOf(i + 2)) > 0.9999f * glm::length(n0) * glm::length(normalOf(i + 2));
      const glm::vec3 n = glm::length(n0) > 1e-6f ? n0 / glm::length(n0) : glm::vec3(0.0f);
      // Facing the same way in the same plane (faces of two boxes side by side share a normal
      // but not a plane).
      auto onPlane = [&](uint32_t k) {
        return std::fabs(glm::dot(toGlm(mesh.vertices[mesh.indices[i + k]].position) - c->point, c->normal)) < 1e-3f;
      };
      const bool sameWay = c && c->flat && flatTriangle && glm::dot(n, c->normal) > 0.9999f && onPlane(0) &&
                           onPlane(1) && onPlane(2);
      const uint32_t triangles = c ? c->indexCount / 3 : 0;
      const uint32_t facing = facingOf(mesh.vertices, &mesh.indices[i]);
      // A cluster also stays small in space: one box round a whole room's furniture would
      // reach past the walls into whatever opening shows anything of the room.
      auto reaches = [&] {
        glm::vec3 lo = c->min, hi = c->max;
        for (uint32_t k = 0; k < 3; ++k) {
          const glm::vec3 p = toGlm(mesh.vertices[mesh.indices[i + k]].position);
          lo = glm::min(lo, p), hi = glm::max(hi, p);
        }
        const glm::vec3 size = hi - lo;
        return std::max(size.x, std::max(size.y, size.z)) > kClusterReach;
      };
      bool start = !c || triangles >= kClusterTriangles || i == chunk.firstIndex + chunk.casterIndices ||
                   facing != clusterFacing || (triangles > 0 && reaches());
      if (c && !start && !sameWay) {
        // A flat run (a quad or more) ends here; a lone triangle of a round shape goes on into
        // a cluster of many normals, tested by the cone they span.
        if (c->flat && triangles >= kLeastFlatRun) start = true;
        else c->flat = false;
      }
      clusterFacing = facing;
      if (start) {
        mesh.clusters.push_back({});
        c = &mesh.clusters.back();
        c->firstIndex = i;
        c->min = glm::vec3(std::numeric_limits<float>::max());
        c->max = glm::vec3(std::numeric_limits<float>::lowest());
        c->lowVertex = std::numeric_limits<uint32_t>::max();
        c->flat = flatTriangle && glm::length(n0) > 1e-6f;
        c->normal = n;
        c->point = toGlm(mesh.vertices[mesh.indices[i]].position);
      }
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t v = mesh.indices[i + k];
        const glm::vec3 p = toGlm(mesh.vertices[v].position);
        c->min = glm::min(c->min, p), c->max = glm::max(c->max, p);
        c->lowVertex = std::min(c->lowVertex, v), c->highVertex = std::max(c->highVertex, v);
      }
      c->indexCount += 3;
    }
    chunk.clusterCount = uint32_t(mesh.clusters.size()) - chunk.firstCluster;
  }
  // A cluster of many normals gets the cone they span round their mean.
  for (StaticCluster& c : mesh.clusters) {
    if (c.flat) continue;
    glm::vec3 sum(0.0f);
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
      const glm::vec3 n = normalOf(i);
      if (glm::length(n) > 1e-12f) sum += glm::normalize(n);
    }
    c.coneCos = -1.0f;
    if (glm::length(sum) < 1e-6f) continue;
    c.normal = glm::normalize(sum);
    float least = 1.0f;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
      const glm::vec3 n = normalOf(i);
      if (glm::length(n) > 1e-12f) least = std::min(least, glm::dot(glm::normalize(n), c.normal));
    }
    c.coneCos = least;
  }
}

}  // namespace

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
  const int nx = std::clamp(int((hi.x - lo.x) / cell) + 1, 1, kMaxCellsPerSide);
  const int nz = std::clamp(int((hi.y - lo.y) / cell) + 1, 1, kMaxCellsPerSide);
  // Sort key: the cell, then casters before the rest, then the facing; a counting sort keeps
  // the order within.
  std::vector<uint32_t> key(triangles), start(size_t(nx) * size_t(nz) * 2 * kFacings + 1, 0);
  for (size_t t = 0; t < triangles; ++t) {
    const int x = std::clamp(int((centre[t].x - lo.x) / cell), 0, nx - 1);
    const int z = std::clamp(int((centre[t].y - lo.y) / cell), 0, nz - 1);
    key[t] = (uint32_t(z * nx + x) * 2 + (t * 3 < casterIndices ? 0 : 1)) * kFacings + facingOf(vertices, &indices[t * 3]);
    ++start[key[t] + 1];
  }
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<uint32_t> sorted(triangles);
  for (size_t t = 0; t < triangles; ++t) sorted[start[key[t]]++] = uint32_t(t);

  out.indices.reserve(indices.size());
  out.vertices.reserve(vertices.size() + vertices.size() / 8);
  std::vector<uint32_t> remap(vertices.size()), stamp(vertices.size(), std::numeric_limits<uint32_t>::max());
  StaticChunk* chunk = nullptr;
  uint32_t chunkCell = std::numeric_limits<uint32_t>::max();
  for (uint32_t t : sorted) {
    if (key[t] / (2 * kFacings) != chunkCell) {
      chunkCell = key[t] / (2 * kFacings);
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
    if (key[t] / kFacings % 2 == 0) chunk->casterIndices += 3;
    chunk->lastVertex = uint32_t(out.vertices.size() - 1);
  }
  cutClusters(out);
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
  clusters_ = std::move(mesh.clusters);
  occluders_ = std::move(occluders);
}

bool StaticChunks::hasCasters() const {
  return std::any_of(chunks_.begin(), chunks_.end(), [](const StaticChunk& c) { return c.casterIndices > 0; });
}

bool facesAway(const StaticCluster& c, glm::vec3 camera) {
  // With a hair's margin for the rasteriser's own rounding.
  if (c.flat) return glm::dot(camera - c.point, c.normal) < -1e-4f;
  if (c.coneCos <= 0.0f) return false;
  // Every normal of the cone at every point of the bounding sphere turns away from the camera.
  const glm::vec3 centre = (c.min + c.max) * 0.5f, v = centre - camera;
  const float radius = glm::length(c.max - c.min) * 0.5f, distance = glm::length(v);
  if (distance <= radius) return false;
  const float cosPhi = glm::dot(v, c.normal) / distance, sinPhi = std::sqrt(std::max(0.0f, 1.0f - cosPhi * cosPhi));
  const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - c.coneCos * c.coneCos));
  return distance * (cosPhi * c.coneCos - sinPhi * sinTheta) > radius + 1e-4f;
}

void StaticChunks::pickVisible(const glm::mat4& viewProj) {
  const Frustum frustum = Frustum::fromMatrix(viewProj);
  visible_.assign(chunks_.size(), 0);
  clusterVisible_.assign(clusters_.size(), 0);
  rasterLive_ = false;
  bool anyInView = false;
  for (size_t i = 0; i < chunks_.size(); ++i) {
    visible_[i] = frustum.mayContain(chunks_[i].min, chunks_[i].max) ? 1 : 0;
    anyInView = anyInView || visible_[i];
  }
  if (!anyInView) return;
  // The camera is where every point's w vanishes: the projection's pole.
  const glm::vec4 pole = glm::inverse(viewProj) * glm::vec4(0, 0, 1, 0);
  const bool perspective = std::fabs(pole.w) >= 1e-12f;
  const glm::vec3 camera = perspective ? glm::vec3(pole) / pole.w : glm::vec3(0.0f);
  if (perspective && !occluders_.empty()) {
    raster_.begin(viewProj, camera);
    for (const OccluderFace& f : occluders_) raster_.addFace(f);
    rasterLive_ = true;
  }
  for (size_t i = 0; i < chunks_.size(); ++i) {
    if (!visible_[i]) continue;
    if (rasterLive_ && raster_.hides(chunks_[i].min, chunks_[i].max)) {
      visible_[i] = 0, ++hidden_;
      continue;
    }
    const StaticChunk& chunk = chunks_[i];
    bool any = false;
    for (uint32_t k = chunk.firstCluster; k < chunk.firstCluster + chunk.clusterCount; ++k) {
      const StaticCluster& c = clusters_[k];
      // Behind its plane (with a hair's margin for the rasteriser's own rounding), outside
      // the view, or behind the walls.
      const bool keep = !(perspective && facesAway(c, camera)) &&
                        frustum.mayContain(c.min, c.max) && !(rasterLive_ && raster_.hides(c.min, c.max));
      clusterVisible_[k] = keep ? 1 : 0;
      any = any || keep;
      clustersDropped_ += keep ? 0 : 1;
    }
    if (!any) visible_[i] = 0;
  }
}

int StaticChunks::draw(const glm::mat4& viewProj, bool cull) {
  drawn_ = hidden_ = indicesDrawn_ = clustersDropped_ = 0;
  if (cull) {
    pickVisible(viewProj);
  } else {
    visible_.assign(chunks_.size(), 1);
    clusterVisible_.assign(clusters_.size(), 1);
    rasterLive_ = false;
  }
  for (uint8_t v : visible_) drawn_ += v;
  int draws = 0;
  // Runs of clusters to draw go in one draw each: a software rasteriser pays for every draw,
  // and the clusters of a chunk (and of neighbouring chunks) follow each other in the buffer.
  for (size_t i = 0; i < clusters_.size();) {
    if (!clusterVisible_[i]) {
      ++i;
      continue;
    }
    uint32_t low = clusters_[i].lowVertex, high = clusters_[i].highVertex;
    size_t j = i + 1;
    while (j < clusters_.size() && clusterVisible_[j])
      low = std::min(low, clusters_[j].lowVertex), high = std::max(high, clusters_[j].highVertex), ++j;
    const StaticCluster& a = clusters_[i];
    const StaticCluster& b = clusters_[j - 1];
    const uint32_t count = b.firstIndex + b.indexCount - a.firstIndex;
    batch_.drawRange(a.firstIndex, count, low, high);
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
  clusters_.clear();
  occluders_.clear();
  rasterLive_ = false;
  drawn_ = hidden_ = indicesDrawn_ = clustersDropped_ = 0;
}

}  // namespace eng::render

