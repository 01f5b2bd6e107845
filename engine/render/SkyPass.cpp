#include "engine/render/SkyPass.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Shaders.h"

namespace eng::render {

namespace {
/// Cloud drift, texture repeats per second: a full crossing of the sky takes minutes.
constexpr float kCloudDrift = 0.0009f;
}  // namespace

SkyColors SkyColors::fromClearColor(glm::vec3 clear) {
  return {clear * 0.78f, glm::mix(clear, glm::vec3(1.0f), 0.5f),
          glm::mix(clear, glm::vec3(0.62f, 0.62f, 0.6f), 0.6f) * 0.85f};
}

bool SkyPass::init(std::string& error) {
  if (!program_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
  program_.use();
  glUniform1i(program_.uniform("u_noise"), 0);
  glGenVertexArrays(1, &vao_);
  return true;
}

void SkyPass::release() {
  program_.release();
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = 0;
}

void SkyPass::draw(const SkyView& view, const SkyColors& colors, glm::vec3 towardsSun, glm::vec3 sunColor, GLuint noise,
                   double timeSeconds, bool clouds) const {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  program_.use();
  glUniform3fv(program_.uniform("u_forward"), 1, glm::value_ptr(view.forward));
  glUniform3fv(program_.uniform("u_right"), 1, glm::value_ptr(view.right));
  glUniform3fv(program_.uniform("u_up"), 1, glm::value_ptr(view.up));
  glUniform3fv(program_.uniform("u_zenith"), 1, glm::value_ptr(colors.zenith));
  glUniform3fv(program_.uniform("u_horizon"), 1, glm::value_ptr(colors.horizon));
  glUniform3fv(program_.uniform("u_ground"), 1, glm::value_ptr(colors.ground));
  glUniform3fv(program_.uniform("u_sunDir"), 1, glm::value_ptr(towardsSun));
  glUniform3fv(program_.uniform("u_sunColor"), 1, glm::value_ptr(sunColor));
  const float drift = float(std::fmod(timeSeconds * kCloudDrift, 1.0));
  glUniform2f(program_.uniform("u_cloudOffset"), drift, drift * 0.4f);
  glUniform1f(program_.uniform("u_clouds"), clouds ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, noise);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

}  // namespace eng::render
