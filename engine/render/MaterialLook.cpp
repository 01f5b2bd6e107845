#include "engine/render/MaterialLook.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/render/NoiseTexture.h"

namespace eng::render {

namespace {

/// Each material's row (see the columns' names): what the surface looks like in metres and
/// fractions of its colour.
struct MaterialRow {
  float broadScale, broadAmount;    // colour patches: repeats per metre, share of the colour
  float fineU, fineV, fineAmount;   // grain: repeats per metre across and up (stretched for wood)
  float relief, roughness, shine;   // the surface's bumps, how broad and how strong its highlight
  float cellW, cellH, joint, jointColor;  // tiles, bricks, planks: metres, joint width, joint shade
  float courseOffset, cellShade, skyReflection, wrap, yellowing;
};
constexpr MaterialRow kRows[] = {
    {0.1f, 0, 1, 1, 0, 0, 0.8f, 0.04f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                                  // plain
    {0.21f, 0.16f, 2.3f, 2.3f, 0.08f, 0.28f, 0.9f, 0.03f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                // plaster
    {0.17f, 0.08f, 3.1f, 3.1f, 0.03f, 0.12f, 0.7f, 0.05f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                // painted wall
    {0.5f, 0.1f, 1.7f, 1.7f, 0.06f, 0.3f, 0.92f, 0.03f, 0.34f, 0.16f, 0.016f, 1.5f, 0.5f, 0.28f, 0, 0, 0},  // brick
    {0.9f, 0.06f, 1.3f, 1.3f, 0.03f, 0.05f, 0.3f, 0.12f, 0.6f, 0.6f, 0.014f, 0.7f, 0, 0.1f, 0, 0, 0},  // floor tiles
    {0.3f, 0.12f, 0.4f, 7.0f, 0.22f, 0.08f, 0.55f, 0.06f, 1.9f, 0.16f, 0.009f, 0.65f, 0.37f, 0.26f, 0, 0, 0},  // wood
    {0.06f, 0.35f, 1.4f, 1.4f, 0.18f, 0.6f, 1.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f},                  // grass
    {0.12f, 0.14f, 3.1f, 3.1f, 0.16f, 0.25f, 0.85f, 0.03f, 0, 0, 0, 1, 0, 0, 0, 0, 0},               // asphalt
    {0.3f, 0.16f, 2.7f, 2.7f, 0.06f, 0.25f, 0.85f, 0.03f, 2, 2, 0.016f, 0.75f, 0, 0.06f, 0, 0, 0},   // concrete
    {0.2f, 0.05f, 0.2f, 9.0f, 0.15f, 0.02f, 0.32f, 0.45f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                // metal
    {0.1f, 0, 1, 1, 0, 0, 0.08f, 0.9f, 0, 0, 0, 1, 0, 0, 1, 0, 0},                                  // glass
    {0.5f, 0.05f, 6, 6, 0.12f, 0.25f, 0.95f, 0.02f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                      // fabric
    {0.5f, 0.03f, 3, 3, 0.02f, 0.02f, 0.55f, 0.05f, 0, 0, 0, 1, 0, 0, 0, 0.25f, 0},                  // skin
    {0.5f, 0.05f, 7, 0.6f, 0.35f, 0.1f, 0.4f, 0.12f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                     // hair
    {0.5f, 0.05f, 6, 6, 0.12f, 0.25f, 0.9f, 0.02f, 0, 0, 0, 1, 0, 0, 0, 0, 0},                       // cloth
};
static_assert(std::size(kRows) == size_t(kMaterialCount), "one row per material");

bool hasCells(const MaterialRow& r) { return r.cellW > 0.0005f && r.cellH > 0.0005f && r.joint > 0; }

/// The metres one detail layer spans across and up: whole cells (an even number of courses
/// where they are offset), else one repeat of the grain.
void tileMetres(const MaterialRow& r, float& u, float& v) {
  if (hasCells(r)) {
    u = r.cellW * float(std::max(1, int(std::lround(1.4f / r.cellW))));
    const int courses = std::max(2, int(std::lround(1.3f / r.cellH)));
    v = r.cellH * float(courses + courses % 2);
    return;
  }
  u = 1.0f / r.fineU;
  v = 1.0f / r.fineV;
}

uint32_t hash2(int x, int y) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

}  // namespace

float broadScale(uint8_t material) { return kRows[std::min<size_t>(material, std::size(kRows) - 1)].broadScale; }

std::vector<uint8_t> makeDetailLayers(const std::vector<uint8_t>& noise) {
  constexpr int n = kDetailSize;
  std::vector<uint8_t> out(size_t(kMaterialCount) * n * n, 128);
  if (noise.size() < size_t(kNoiseSize) * kNoiseSize * 4) return out;
  auto noiseAt = [&](float s, float t, int channel) {
    // Bilinear, wrapping: the layer's grain repeats a whole number of times across it.
    const float x = s * float(kNoiseSize) - 0.5f, y = t * float(kNoiseSize) - 0.5f;
    const float fx0 = std::floor(x), fy0 = std::floor(y), fx = x - fx0, fy = y - fy0;
    constexpr int kMask = kNoiseSize - 1;
    const int x0 = int(fx0) & kMask, y0 = int(fy0) & kMask, x1 = (x0 + 1) & kMask, y1 = (y0 + 1) & kMask;
    auto at = [&](int tx, int ty) { return float(noise[(size_t(ty) * kNoiseSize + size_t(tx)) * 4 + size_t(channel)]) / 255.0f; };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return top + (bottom - top) * fy;
  };
  for (int m = 0; m < kMaterialCount; ++m) {
    const MaterialRow& r = kRows[m];
    float tu, tv;
    tileMetres(r, tu, tv);
    const bool cells = hasCells(r);
    // Whole repeats of the grain across the layer, so its edges meet.
    const float grainU = std::max(1.0f, std::round(tu * r.fineU)), grainV = std::max(1.0f, std::round(tv * r.fineV));
    const int columns = cells ? int(std::lround(tu / r.cellW)) : 1, courses = cells ? int(std::lround(tv / r.cellH)) : 1;
    const float offset = cells ? std::round(r.courseOffset * float(columns)) / float(columns) : 0.0f;
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float s = (float(i) + 0.5f) / n, t = (float(j) + 0.5f) / n;
        // The grain, and the relief as the light a bump catches from above.
        float factor = 1.0f + r.fineAmount * (noiseAt(s * grainU, t * grainV, 3) - 0.5f);
        factor *= 1.0f + r.relief * 0.6f * (noiseAt(s * grainU, t * grainV, 2) - 0.5f);
        if (cells) {
          float cu = s * float(columns), cv = t * float(courses);
          const int course = int(std::floor(cv));
          cu += offset * float(course % 2 == 1 ? 1 : 0) * float(columns);
          const int cell = int(std::floor(cu)) % columns;
          const float fu = cu - std::floor(cu), fv = cv - float(course);
          // Distance to the nearest joint in metres, against half the joint's width.
          const float du = std::min(fu, 1.0f - fu) * r.cellW, dv = std::min(fv, 1.0f - fv) * r.cellH;
          const float edge = std::min(du, dv) / (r.joint * 0.5f);
          const float joint = 1.0f - std::clamp(edge - 1.0f, 0.0f, 1.0f);
          const float shade = float(hash2(cell, course) & 0xffff) / 65535.0f - 0.5f;
          factor *= 1.0f + r.cellShade * shade;
          factor = factor + (r.jointColor - factor) * joint;
        }
        out[(size_t(m) * n + size_t(j)) * n + size_t(i)] = uint8_t(std::clamp(std::lround(factor * 128.0f), 0L, 255L));
      }
  }
  return out;
}

void loadMaterialLook(const GlProgram& program) {
  float broad[kMaterialCount * 2] = {}, light[kMaterialCount * 4] = {}, detail[kMaterialCount * 4] = {};
  for (int m = 0; m < kMaterialCount; ++m) {
    const MaterialRow& r = kRows[m];
    // The highlight's power follows the roughness: 4096 mirror-like down to 2 matte; the
    // shader raises to the 16th power, and takes the strength with the normalisation that
    // keeps a sharp highlight as bright in total as a broad one.
    const float power = std::exp2(11.0f * (1.0f - r.roughness) + 1.0f);
    broad[m * 2] = r.broadAmount;
    broad[m * 2 + 1] = r.yellowing;
    light[m * 4] = 1.0f / (1.0f + r.wrap);
    light[m * 4 + 1] = power / 16.0f;
    light[m * 4 + 2] = r.shine * (power + 8.0f) / 8.0f;
    light[m * 4 + 3] = r.skyReflection;
    float tu, tv;
    tileMetres(r, tu, tv);
    detail[m * 4] = 1.0f / tu;
    detail[m * 4 + 1] = 1.0f / tv;
    detail[m * 4 + 2] = float(m);
  }
  glUniform2fv(program.uniform("u_broadLook"), kMaterialCount, broad);
  glUniform4fv(program.uniform("u_lightLook"), kMaterialCount, light);
  glUniform4fv(program.uniform("u_detailScale"), kMaterialCount, detail);
}

}  // namespace eng::render
