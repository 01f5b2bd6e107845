#include "engine/render/OccluderRaster.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

namespace {

/// How much nearer than a box its cover must be, as a share of the distance: float rounding
/// in the projection must never hide a box that sits just behind (or in) its own wall.
constexpr float kDepthMargin = 1e-3f;
/// Sutherland-Hodgman against one clip plane, given each corner's signed distance to it.
template <class Distance>
int clipPolygon(const glm::vec4* in, int count, glm::vec4* out, Distance distance) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const glm::vec4 &a = in[i], &b = in[(i + 1) % count];
    const float da = distance(a), db = distance(b);
    if (da >= 0) out[n++] = a;
    if ((da >= 0) != (db >= 0)) out[n++] = a + (b - a) * (da / (da - db));
  }
  return n;
}

}  // namespace

void appendBoxFaces(glm::vec3 c, glm::vec3 a, glm::vec3 b, glm::vec3 d, std::vector<OccluderFace>& out) {
  const glm::vec3 axes[3] = {a, b, d};
  for (int k = 0; k < 3; ++k) {
    const glm::vec3 u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
    glm::vec3 n = glm::cross(u, v);
    const float length = glm::length(n);
    if (length < 1e-12f) continue;
    n /= length;
    if (glm::dot(n, axes[k]) < 0) n = -n;
    out.push_back({c + axes[k], u, v, n});
    out.push_back({c - axes[k], u, v, -n});
  }
}

void OccluderRaster::begin(const glm::mat4& viewProj, glm::vec3 cameraPosition) {
  viewProj_ = viewProj;
  camera_ = cameraPosition;
  std::fill(depth_.begin(), depth_.end(), 0.0f);
  levelsBuilt_ = false;
  facesDrawn_ = 0;
}

void OccluderRaster::addFace(const OccluderFace& f) {
  if (glm::dot(f.normal, camera_ - f.centre) <= 0) return;
  glm::vec4 corners[4];
  const glm::vec3 at[4] = {f.centre - f.halfU - f.halfV, f.centre + f.halfU - f.halfV, f.centre + f.halfU + f.halfV,
                           f.centre - f.halfU + f.halfV};
  for (int i = 0; i < 4; ++i) corners[i] = viewProj_ * glm::vec4(at[i], 1.0f);
  // Wholly outside one side of the view: nothing to fill.
  for (int axis = 0; axis < 2; ++axis)
    for (float side : {-1.0f, 1.0f})
      if (std::all_of(corners, corners + 4, [&](const glm::vec4& p) { return p[axis] * side > p.w; })) return;
  // The GPU keeps only what lies between the near and far planes; so must the cover.
  glm::vec4 nearCut[8], both[12];
  const int n = clipPolygon(corners, 4, nearCut, [](const glm::vec4& p) { return p.z + p.w; });
  const int m = clipPolygon(nearCut, n, both, [](const glm::vec4& p) { return p.w - p.z; });
  if (m >= 3) fillPolygon(both, m);
}

void OccluderRaster::fillPolygon(const glm::vec4* clip, int count) {
  float x[12], y[12], iw[12];
  float area = 0;
  for (int i = 0; i < count; ++i) {
    if (clip[i].w <= 0) return;
    iw[i] = 1.0f / clip[i].w;
    x[i] = (clip[i].x * iw[i] * 0.5f + 0.5f) * float(kWidth);
    y[i] = (clip[i].y * iw[i] * 0.5f + 0.5f) * float(kHeight);
  }
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    area += x[i] * y[j] - x[j] * y[i];
  }
  // Narrower than a pixel on screen (seen edge-on, or far away): it cannot cover one.
  if (std::fabs(area) < 2.0f) return;
  const float s = area > 0 ? 1.0f : -1.0f;

  // 1 / w as a plane over the screen, fitted to the widest fan triangle of the polygon.
  int best = 1;
  float bestArea = 0;
  for (int i = 1; i + 1 < count; ++i) {
    const float a = std::fabs((x[i] - x[0]) * (y[i + 1] - y[0]) - (x[i + 1] - x[0]) * (y[i] - y[0]));
    if (a > bestArea) bestArea = a, best = i;
  }
  const float x1 = x[best] - x[0], y1 = y[best] - y[0], x2 = x[best + 1] - x[0], y2 = y[best + 1] - y[0];
  const float d1 = iw[best] - iw[0], d2 = iw[best + 1] - iw[0];
  const float det = x1 * y2 - x2 * y1;
  if (std::fabs(det) < 1e-6f) return;
  const float A = (d1 * y2 - d2 * y1) / det, B = (x1 * d2 - x2 * d1) / det, C = iw[0] - A * x[0] - B * y[0];
  // Across a pixel the plane falls at most this much below its value at the centre.
  const float depthSlack = 0.5f * (std::fabs(A) + std::fabs(B));

  // Each edge as a*x + b*y + c, positive inside. A pixel is covered when its centre is, as
  // the GPU decides: so two faces meeting along an edge leave no seam between them.
  float ea[12], eb[12], ec[12];
  float minX = x[0], maxX = x[0], minY = y[0], maxY = y[0];
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    ea[i] = -s * (y[j] - y[i]);
    eb[i] = s * (x[j] - x[i]);
    ec[i] = -(ea[i] * x[i] + eb[i] * y[i]);
    minX = std::min(minX, x[i]), maxX = std::max(maxX, x[i]);
    minY = std::min(minY, y[i]), maxY = std::max(maxY, y[i]);
  }
  const int x0 = std::max(0, int(std::floor(minX))), x1p = std::min(kWidth - 1, int(std::ceil(maxX)));
  const int y0 = std::max(0, int(std::floor(minY))), y1p = std::min(kHeight - 1, int(std::ceil(maxY)));
  if (x0 > x1p || y0 > y1p) return;
  levelsBuilt_ = false;
  ++facesDrawn_;
  for (int py = y0; py <= y1p; ++py) {
    const float cy = float(py) + 0.5f;
    float* row = &depth_[size_t(py) * kWidth];
    for (int px = x0; px <= x1p; ++px) {
      const float cx = float(px) + 0.5f;
      bool inside = true;
      for (int i = 0; i < count && inside; ++i) inside = ea[i] * cx + eb[i] * cy + ec[i] >= 0;
      if (!inside) continue;
      const float d = A * cx + B * cy + C - depthSlack;
      if (d > row[px]) row[px] = d;
    }
  }
}

void OccluderRaster::buildLevels() const {
  // Each coarser level keeps the farthest cover of the pixels under it (0 where any is open).
  int w = kWidth, h = kHeight;
  const std::vector<float>* below = &depth_;
  for (int level = 0; level < kLevels; ++level) {
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<float>& out = levels_[size_t(level)];
    out.assign(size_t(cw) * size_t(ch), 0.0f);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        float least = 1e30f;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) {
            const int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
            least = std::min(least, (*below)[size_t(sy) * size_t(w) + size_t(sx)]);
          }
        out[size_t(y) * size_t(cw) + size_t(x)] = least;
      }
    below = &out;
    w = cw, h = ch;
  }
  levelsBuilt_ = true;
}

bool OccluderRaster::hides(glm::vec3 min, glm::vec3 max) const {
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, nearest = 0;
  for (int k = 0; k < 8; ++k) {
    const glm::vec3 p(k & 1 ? max.x : min.x, k & 2 ? max.y : min.y, k & 4 ? max.z : min.z);
    const glm::vec4 c = viewProj_ * glm::vec4(p, 1.0f);
    // Reaching the camera's plane: its projection is unbounded.
    if (c.w <= 1e-4f) return false;
    const float iw = 1.0f / c.w;
    const float sx = (c.x * iw * 0.5f + 0.5f) * float(kWidth), sy = (c.y * iw * 0.5f + 0.5f) * float(kHeight);
    minX = std::min(minX, sx), maxX = std::max(maxX, sx), minY = std::min(minY, sy), maxY = std::max(maxY, sy);
    nearest = std::max(nearest, iw);
  }
  if (maxX < 0 || maxY < 0 || minX > float(kWidth) || minY > float(kHeight)) return true;
  const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(kWidth - 1, int(std::floor(maxX)));
  const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(kHeight - 1, int(std::floor(maxY)));
  const float cover = nearest * (1 + kDepthMargin);
  auto coveredAt = [&](const std::vector<float>& grid, int width, int shift) {
    for (int py = y0 >> shift; py <= y1 >> shift; ++py) {
      const float* row = &grid[size_t(py) * size_t(width)];
      for (int px = x0 >> shift; px <= x1 >> shift; ++px)
        if (row[px] <= cover) return false;
    }
    return true;
  };
  // A large box is first tried against the coarse levels, a few of their pixels for many of
  // the raster's; only when that fails is every pixel under it looked at.
  int level = 0, width = kWidth;
  while (level < kLevels && ((x1 - x0) >> level) > 3 && ((y1 - y0) >> level) > 3) width = (width + 1) / 2, ++level;
  if (level > 0) {
    if (!levelsBuilt_) buildLevels();
    if (coveredAt(levels_[size_t(level - 1)], width, level)) return true;
  }
  return coveredAt(depth_, kWidth, 0);
}

}  // namespace eng::render
