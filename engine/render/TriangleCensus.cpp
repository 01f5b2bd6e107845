#include "engine/render/TriangleCensus.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/GlContext.h"
#include "engine/render/Shaders.h"

namespace eng::render {

namespace {

const char* const kCensusVertex = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_viewProj;
void main() { gl_Position = u_viewProj * vec4(a_position, 1.0); }
)";

// Zero is left for the pixels nothing covers.
const char* const kCensusFragment = R"(
uniform uint u_base;
layout(location = 0) out uint o_id;
void main() { o_id = uint(gl_PrimitiveID) + u_base + 1u; }
)";

}  // namespace

bool TriangleCensus::count(const glm::mat4& viewProj, int width, int height, size_t staticTriangles,
                           const std::function<void()>& drawStatics, const std::function<void()>& drawMoving,
                           TriangleCount& out, std::string& error) {
  if (!program_.id()) {
    if (!program_.build("census", kCensusVertex, kCensusFragment, error)) return false;
  }
  GLint previous = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  GLuint fbo = 0, ids = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &ids);
  glGenRenderbuffers(1, &depth);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, ids);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_R32UI, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ids);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  std::vector<uint32_t> pixels;
  if (complete) {
    glViewport(0, 0, width, height);
    const GLuint zero[4] = {0, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 0, zero);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    program_.use();
    glUniformMatrix4fv(program_.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1ui(program_.uniform("u_base"), 0u);
    drawStatics();
    glUniform1ui(program_.uniform("u_base"), GLuint(staticTriangles));
    drawMoving();
    readIntegerPixels(width, height, pixels);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &ids);
  glDeleteRenderbuffers(1, &depth);
  if (!complete) {
    error = "census: the driver refuses an integer target";
    return false;
  }
  std::vector<uint8_t> seen;
  out = {};
  for (uint32_t id : pixels) {
    if (!id) continue;
    const size_t t = id - 1;
    if (t >= seen.size()) seen.resize(t + 1, 0);
    if (seen[t]) continue;
    seen[t] = 1;
    ++(t < staticTriangles ? out.staticVisible : out.movingVisible);
  }
  return true;
}

}  // namespace eng::render
