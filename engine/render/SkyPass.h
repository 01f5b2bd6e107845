#pragma once
// The sky: drawn after the opaque geometry at the far plane with the depth test on, so it
// is shaded only where nothing covers it. A gradient from the camera's clear colour, the
// sun's disc and glow where the light comes from, and soft clouds drifting slowly.
// Internal to engine/render.
#include <epoxy/gl.h>

#include <string>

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

class SkyPass {
 public:
  SkyPass() = default;
  ~SkyPass() { release(); }
  SkyPass(const SkyPass&) = delete;
  SkyPass& operator=(const SkyPass&) = delete;

  [[nodiscard]] bool init(std::string& error);
  void release();
  /// Draws the sky where the bound target's depth is still clear; `noise` on unit 0.
  /// `clouds` off draws the plain gradient and sun. One draw call.
  void draw(const SkyView& view, const SkyColors& colors, glm::vec3 towardsSun, glm::vec3 sunColor, GLuint noise,
            double timeSeconds, bool clouds) const;

 private:
  GlProgram program_;
  GLuint vao_ = 0;
};

}  // namespace eng::render
