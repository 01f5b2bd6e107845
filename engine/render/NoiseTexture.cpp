/*
 * Computes a tiling square of four-byte noise texels on the CPU. The first and last bytes hold two
 * independent broad noises, and the middle two hold the slopes of a finer one. All of them sum
 * octaves of hashed lattice values whose coordinates wrap, so opposite edges meet without a seam.
 */
#include "engine/render/NoiseTexture.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

namespace {

float lattice(int x, int y, int period, uint32_t seed) {
  // The second modulo brings negatives into range; with period 4, cell 3's right neighbour 4
  // becomes 0, which closes the tile.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float(h ^ (h >> 16)) / 4294967295.0f;
}

/// Smoothly interpolated lattice noise with `period` cells across the texture, in [0, 1].
float valueNoise(float u, float v, int period, uint32_t seed) {
  const float x = u * float(period), y = v * float(period);
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  // Smoothstep flattens the blend at each lattice point, so no creases show along cell borders.
  float fx = x - float(x0), fy = y - float(y0);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
  const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float octaves(float u, float v, int basePeriod, int count, uint32_t seed) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int i = 0; i < count; ++i) {
    sum += valueNoise(u, v, basePeriod << i, seed + uint32_t(i)) * amplitude;
    weight += amplitude;
    amplitude *= 0.5f;
  }
  // Dividing by the summed amplitudes (1.75 for three octaves) keeps the result in [0, 1].
  return sum / weight;
}

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

/// Stretches values around the middle so the noise uses more of the range.
float contrast(float v) { return std::clamp((v - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f); }

}  // namespace

std::vector<uint8_t> makeNoiseTexels() {
  constexpr int n = kNoiseSize;
  // Computed whole beforehand because the slopes below read neighbouring texels.
  std::vector<float> fine(size_t(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) fine[size_t(y) * n + size_t(x)] = octaves(float(x) / n, float(y) / n, 32, 3, 7);
  std::vector<uint8_t> out(size_t(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = float(x) / n, v = float(y) / n;
      auto at = [&](int i, int j) { return fine[size_t((j + n) % n) * n + size_t((i + n) % n)]; };
      // Central differences, wrapped at the edges. A flat spot stores 128, and a difference of
      // 0.025 becomes 0.1 and stores 153; beyond 0.125 either way the byte saturates.
      const float dx = (at(x + 1, y) - at(x - 1, y)) * 4.0f, dy = (at(x, y + 1) - at(x, y - 1)) * 4.0f;
      uint8_t* p = &out[(size_t(y) * n + size_t(x)) * 4];
      p[0] = toByte(contrast(octaves(u, v, 4, 5, 1)));
      p[1] = toByte(0.5f + dx);
      p[2] = toByte(0.5f + dy);
      p[3] = toByte(contrast(octaves(u, v, 8, 4, 3)));
    }
  return out;
}

}  // namespace eng::render
