#pragma once
// The sky: drawn after the opaque geometry at the far plane with the depth test on, so it
// is shaded only where nothing covers it, its colours worked out per vertex of a grid. A gradient from the camera's clear colour, the
// sun's disc and glow where the light comes from, and soft clouds drifting slowly.
// Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"

namespace eng::render {

/// The sky's colours, display-referred (the fog of the lit geometry uses `horizon`).
struct SkyColors {
  glm::vec3 zenith, horizon, ground;
  /// From the camera's clear colour: deeper overhead, paler towards the horizon.
  static SkyColors fromClearColor(glm::vec3 clear);
};

struct SkyView {
  glm::vec3 forward, right, up;  // right and up scaled to the view's half extents at distance 1
};

/// Texels across the cloud texture, which tiles.
inline constexpr int kCloudSize = 512;

/// The cloud layer's shape, kCloudSize x kCloudSize single-channel texels that tile: the
/// broad noise of `noise` (kNoiseSize square RGBA, see NoiseTexture.h) with a finer octave
/// of its second channel, three repeats across, summed once rather than read twice per pixel.
std::vector<uint8_t> makeCloudTexels(const std::vector<uint8_t>& noise);

class SkyPass {
 public:
  SkyPass() = default;
  ~SkyPass() { release(); }
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  /// `noise` as made by makeNoiseTexels(): the clouds are made from it.
  [[nodiscard]] bool init(const std::vector<uint8_t>& noise, std::string& error);
  void release();
  /// Draws the sky where the bound target's depth is still clear. `clouds` off draws the
  /// plain gradient and sun with a program that does not read the cloud texture. Returns the
  /// draw calls made.
  int draw(const SkyView& view, const SkyColors& colors, glm::vec3 towardsSun, glm::vec3 sunColor,
            double timeSeconds, bool clouds) const;

 private:
  GlProgram plain_, cloudy_, sun_;
  GLuint vao_ = 0, grid_ = 0, clouds_ = 0;
};

}  // namespace eng::render
