#include "engine/render/SkyPass.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/NoiseTexture.h"
#include "engine/render/Shaders.h"

namespace eng::render {

namespace {
/// Cloud drift, texture repeats per second: a full crossing of the sky takes minutes.
constexpr float kCloudDrift = 0.0009f;

/// Channel `channel` of the tiling noise at (u, v), filtered as the GPU would.
float noiseAt(const std::vector<uint8_t>& noise, float u, float v, int channel) {
  constexpr int n = kNoiseSize;
  const float x = u * float(n) - 0.5f, y = v * float(n) - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = int(fx), y0 = int(fy);
  static_assert((n & (n - 1)) == 0, "the wrap below needs a power of two");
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
  if (noise.size() != size_t(kNoiseSize) * kNoiseSize * 4) return out;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
      // The finer octave repeats a whole number of times so the sum still tiles.
      const float shape = noiseAt(noise, u, v, 0) * 0.65f + noiseAt(noise, u * 3 + 0.37f, v * 3 + 0.37f, 3) * 0.35f;
      out[size_t(y) * n + size_t(x)] = uint8_t(std::lround(std::fmin(std::fmax(shape, 0.0f), 1.0f) * 255.0f));
    }
  return out;
}

SkyColors SkyColors::fromClearColor(glm::vec3 clear) {
  return {clear * 0.78f, glm::mix(clear, glm::vec3(1.0f), 0.5f),
          glm::mix(clear, glm::vec3(0.62f, 0.62f, 0.6f), 0.6f) * 0.85f};
}

bool SkyPass::init(const std::vector<uint8_t>& noise, std::string& error) {
  const std::string plain = shaders::kSkyFragmentBody;
  const std::string cloudy = std::string("#define CLOUDS 1\n") + shaders::kSkyFragmentBody;
  if (!plain_.build("sky", shaders::kSkyVertex, plain.c_str(), error) ||
      !cloudy_.build("cloudy sky", shaders::kSkyVertex, cloudy.c_str(), error))
    return false;
  cloudy_.use();
  glUniform1i(cloudy_.uniform("u_clouds"), 0);
  glGenVertexArrays(1, &vao_);

  const std::vector<uint8_t> texels = makeCloudTexels(noise);
  glGenTextures(1, &clouds_);
  glBindTexture(GL_TEXTURE_2D, clouds_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kCloudSize, kCloudSize, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glGenerateMipmap(GL_TEXTURE_2D);
  // Towards the horizon the layer shrinks to a few pixels per texture repeat: the mipmaps
  // keep it from shimmering there.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return true;
}

void SkyPass::release() {
  plain_.release();
  cloudy_.release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (clouds_) glDeleteTextures(1, &clouds_);
  vao_ = clouds_ = 0;
}

void SkyPass::draw(const SkyView& view, const SkyColors& colors, glm::vec3 towardsSun, glm::vec3 sunColor,
                   double timeSeconds, bool clouds) const {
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
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace eng::render
