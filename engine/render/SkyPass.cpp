/*
 * Draws the sky in one or two calls: a grid covering the view, then a small blended quad for the
 * sun when it lies ahead of the camera. init() builds the programs, the grid's index buffer and
 * the cloud texture once, so draw() only sets state and uniforms, and it needs an init() that
 * succeeded. No vertex attributes are set up anywhere: the shaders get only vertex numbers and
 * uniforms. draw() changes global depth, cull and blend state, and leaves culling off when it
 * returns.
 */
#include "engine/render/SkyPass.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/NoiseTexture.h"
#include "engine/render/Shaders.h"

namespace eng::render {

namespace {
/// Cloud drift, texture repeats per second: a full crossing of the sky takes minutes.
constexpr float kCloudDrift = 0.0009f;
/// Cells of the sky's grid across and up the screen: about 27 pixels at 1280 x 720.
constexpr int kSkyColumns = 24, kSkyRows = 14;
/// Half the side of the sun's quad, as a tangent: a little over the disc's 1 degree.
constexpr float kSunQuadHalf = 0.03f;

/// Channel `channel` of the tiling noise at (u, v), filtered as the GPU would.
float noiseAt(const std::vector<uint8_t>& noise, float u, float v, int channel) {
  constexpr int n = kNoiseSize;
  // Texel centres lie at half steps, so u = 0.5 / n gives x = 0 and returns the first texel
  // unmixed.
  const float x = u * float(n) - 0.5f, y = v * float(n) - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = int(fx), y0 = int(fy);
  static_assert((n & (n - 1)) == 0, "the wrap below needs a power of two");
  // The mask wraps negative indices too: -1 & (n - 1) is n - 1, so a sample left of the first
  // texel blends with the last one and no seam shows.
  auto at = [&](int i, int j) { return float(noise[(size_t(j & (n - 1)) * n + size_t(i & (n - 1))) * 4 + size_t(channel)]); };
  const float tx = x - fx, ty = y - fy;
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
  return (top + (bottom - top) * ty) / 255.0f;
}
}  // namespace

std::vector<uint8_t> makeCloudTexels(const std::vector<uint8_t>& noise) {
  constexpr int n = kCloudSize;
  std::vector<uint8_t> out(size_t(n) * n);
  // Noise of another size would be read out of bounds, so the result stays all zero but keeps its
  // full size for the upload.
  if (noise.size() != size_t(kNoiseSize) * kNoiseSize * 4) return out;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
      // The finer octave repeats a whole number of times so the sum still tiles.
      const float shape = noiseAt(noise, u, v, 0) * 0.65f + noiseAt(noise, u * 3 + 0.37f, v * 3 + 0.37f, 3) * 0.35f;
      // The weights 0.65 and 0.35 add up to 1, so the sum already spans 0 to 1; the clamp only
      // catches rounding before the cast to a byte.
      out[size_t(y) * n + size_t(x)] = uint8_t(std::lround(std::fmin(std::fmax(shape, 0.0f), 1.0f) * 255.0f));
    }
  return out;
}

// For a clear colour of 0.5 in red, the zenith gets 0.39, the horizon 0.75 and the ground (0.2 +
// 0.372) * 0.85, about 0.49.
SkyColors SkyColors::fromClearColor(glm::vec3 clear) {
  return {clear * 0.78f, glm::mix(clear, glm::vec3(1.0f), 0.5f),
          glm::mix(clear, glm::vec3(0.62f, 0.62f, 0.6f), 0.6f) * 0.85f};
}

// Stops at the first program that fails to build, before any buffer or texture exists.
bool SkyPass::init(const std::vector<uint8_t>& noise, std::string& error) {
  const std::string plain = shaders::kSkyVertexBody;
  const std::string cloudy = std::string("#define CLOUDS 1\n") + shaders::kSkyVertexBody;
  if (!plain_.build("sky", plain.c_str(), shaders::kSkyFragment, error) ||
      !cloudy_.build("cloudy sky", cloudy.c_str(), shaders::kSkyFragment, error) ||
      !sun_.build("sun", shaders::kSunVertex, shaders::kSunFragment, error))
    return false;
  // A program keeps its sampler setting, so this is done once; draw() must go on binding the
  // clouds to unit 0.
  cloudy_.use();
  glUniform1i(cloudy_.uniform("u_clouds"), 0);
  glGenVertexArrays(1, &vao_);
  // The grid's triangles, two per cell; its vertices are numbered row by row.
  std::vector<uint32_t> indices;
  indices.reserve(size_t(kSkyColumns) * kSkyRows * 6);
  for (uint32_t y = 0; y < uint32_t(kSkyRows); ++y)
    for (uint32_t x = 0; x < uint32_t(kSkyColumns); ++x) {
      // A row has one more vertex than it has cells: with 24 columns, the first cell of the second
      // row has corners 25, 26, 50 and 51. Both triangles share the diagonal from a to d.
      const uint32_t a = y * (kSkyColumns + 1) + x, b = a + 1, c = a + kSkyColumns + 1, d = c + 1;
      for (uint32_t i : {a, b, d, a, d, c}) indices.push_back(i);
    }
  // The vertex array records the index buffer binding, so it has to be bound first and unbound
  // before another index buffer is bound.
  glBindVertexArray(vao_);
  glGenBuffers(1, &grid_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, grid_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);

  const std::vector<uint8_t> texels = makeCloudTexels(noise);
  glGenTextures(1, &clouds_);
  glBindTexture(GL_TEXTURE_2D, clouds_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCloudSize, kCloudSize, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return true;
}

void SkyPass::release() {
  plain_.release();
  cloudy_.release();
  sun_.release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (grid_) glDeleteBuffers(1, &grid_);
  if (clouds_) glDeleteTextures(1, &clouds_);
  // Zeroed handles let release() run again, as the destructor does after an explicit call.
  vao_ = grid_ = clouds_ = 0;
}

int SkyPass::draw(const SkyView& view, const SkyColors& colors, glm::vec3 towardsSun, glm::vec3 sunColor,
                  double timeSeconds, bool clouds) const {
  // The sky lies at the far plane, where its depth equals the cleared value; GL_LESS would reject
  // it.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  const GlProgram& program = clouds ? cloudy_ : plain_;
  program.use();
  glUniform3fv(program.uniform("u_forward"), 1, glm::value_ptr(view.forward));
  glUniform3fv(program.uniform("u_right"), 1, glm::value_ptr(view.right));
  glUniform3fv(program.uniform("u_up"), 1, glm::value_ptr(view.up));
  glUniform2f(program.uniform("u_cells"), float(kSkyColumns), float(kSkyRows));
  glUniform3fv(program.uniform("u_zenith"), 1, glm::value_ptr(colors.zenith));
  glUniform3fv(program.uniform("u_horizon"), 1, glm::value_ptr(colors.horizon));
  glUniform3fv(program.uniform("u_ground"), 1, glm::value_ptr(colors.ground));
  glUniform3fv(program.uniform("u_sunDir"), 1, glm::value_ptr(towardsSun));
  glUniform3fv(program.uniform("u_sunColor"), 1, glm::value_ptr(sunColor));
  if (clouds) {
    const float drift = float(std::fmod(timeSeconds * kCloudDrift, 1.0));
    glUniform2f(program.uniform("u_cloudOffset"), drift, drift * 0.4f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, clouds_);
  }
  glBindVertexArray(vao_);
  // The count must match the indices init() uploaded: 24 * 14 * 6 = 2016.
  glDrawElements(GL_TRIANGLES, kSkyColumns * kSkyRows * 6, GL_UNSIGNED_INT, nullptr);
  int draws = 1;
  // The disc, when the sun is ahead rather than behind the camera.
  if (glm::dot(towardsSun, view.forward) > 0.0f) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    sun_.use();
    // A helper parallel to the sun's direction would give a zero cross product, which cannot be
    // normalised, so a sun near the vertical takes the X axis instead.
    const glm::vec3 helper = std::fabs(towardsSun.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 a = glm::normalize(glm::cross(towardsSun, helper)) * kSunQuadHalf;
    const glm::vec3 b = glm::normalize(glm::cross(towardsSun, a)) * kSunQuadHalf;
    glUniform3fv(sun_.uniform("u_forward"), 1, glm::value_ptr(view.forward));
    glUniform3fv(sun_.uniform("u_right"), 1, glm::value_ptr(view.right));
    glUniform3fv(sun_.uniform("u_up"), 1, glm::value_ptr(view.up));
    glUniform3fv(sun_.uniform("u_sunDir"), 1, glm::value_ptr(towardsSun));
    glUniform3fv(sun_.uniform("u_sideA"), 1, glm::value_ptr(a));
    glUniform3fv(sun_.uniform("u_sideB"), 1, glm::value_ptr(b));
    // The grid's vertex array stays bound because a core profile refuses to draw without one; its
    // index buffer is not used here.
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisable(GL_BLEND);
    ++draws;
  }
  // Depth writes must come back on, since glClear leaves the depth buffer untouched while they are
  // masked.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
  return draws;
}

}  // namespace eng::render
