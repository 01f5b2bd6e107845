#include "engine/render/ShadowPass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/MeshBatch.h"
#include "engine/render/Shaders.h"
#include "engine/render/StaticChunks.h"

namespace eng::render {

namespace {

/// How far from the camera moving things cast shadows, metres: beyond it people are a few
/// pixels tall and their shadows would cost more than they show.
constexpr float kNearReach = 16;
/// Room between the near volume and the sun for casters outside the view (a person just
/// behind the camera still shades the ground in front of it), metres.
constexpr float kCasterReach = 40;

glm::mat4 lightView(glm::vec3 lightDir, glm::vec3 center) {
  const glm::vec3 up = std::fabs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  return glm::lookAt(center - lightDir, center, up);
}

/// Maps clip space [-1, 1] to texture space [0, 1].
glm::mat4 toTexture() {
  return glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
}

}  // namespace

bool ShadowPass::init(std::string&) { return true; }

bool ShadowPass::ensureMaps() {
  if (static_.fbo && live_.fbo && depth_.id()) return true;
  // A failure is reported once, not retried every frame: the scene then draws unshadowed.
  if (failed_) return false;
  std::string error;
  if (!depth_.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error)) {
    error_ = error;
  } else if (!makeMap(static_, kCampusSize) || !makeMap(live_, kCampusSize)) {
    error_ = "shadow: the driver refused a depth map";
  } else {
    return true;
  }
  failed_ = true;
  release();
  return false;
}

void ShadowPass::release() {
  depth_.release();
  for (Map* m : {&static_, &live_}) {
    if (m->fbo) glDeleteFramebuffers(1, &m->fbo);
    if (m->depth) glDeleteTextures(1, &m->depth);
    *m = {};
  }
  // A zero matrix puts every point on the map's corner, which is never drawn: lit.
  campusMatrix_ = glm::mat4(0.0f);
  campusKey_ = ~0ull;
  dirty_ = {};
}

bool ShadowPass::makeMap(Map& map, int size) {
  glGenTextures(1, &map.depth);
  glBindTexture(GL_TEXTURE_2D, map.depth);
  // 16 bits are plenty over the depth range of a fitted map, and half the memory of 24.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Compared in the sampler, with linear filtering blending four comparisons: soft edges for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &map.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.depth, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

void ShadowPass::begin(const Map& map, int size) const {
  glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
}

int ShadowPass::drawInto(const glm::mat4& lightViewProj, Rect area, const std::function<int()>& drawCasters) const {
  // The outermost ring of texels stays cleared to the far plane, and the map clamps to its
  // edge: every point beyond the map reads that ring and is lit, so the lit shader needs no
  // test of whether a point is inside.
  area.x0 = std::max(area.x0, 1), area.y0 = std::max(area.y0, 1);
  area.x1 = std::min(area.x1, kCampusSize - 1), area.y1 = std::min(area.y1, kCampusSize - 1);
  if (area.empty()) return 0;
  glEnable(GL_SCISSOR_TEST);
  glScissor(area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both faces: thin walls and planes cast from either side. The slope-scaled offset keeps
  // lit faces from shadowing themselves where the sun grazes them.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.6f, 2.0f);
  depth_.use();
  glUniformMatrix4fv(depth_.uniform("u_lightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj));
  const int draws = drawCasters();
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  return draws;
}

void ShadowPass::restore(Rect area) const {
  if (area.empty()) return;
  // Same format and size, no scaling: the driver copies the texels as they are.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, live_.fbo);
  glBlitFramebuffer(area.x0, area.y0, area.x1, area.y1, area.x0, area.y0, area.x1, area.y1, GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

int ShadowPass::updateCampus(StaticChunks& statics, glm::vec3 boundsMin, glm::vec3 boundsMax, glm::vec3 lightDir,
                             uint64_t key) {
  if (!ensureMaps() || key == campusKey_) return 0;
  campusKey_ = key;
  ++campusDraws_;
  const glm::vec3 center = (boundsMin + boundsMax) * 0.5f;
  const glm::mat4 view = lightView(lightDir, center);
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (int i = 0; i < 8; ++i) {
    glm::vec3 corner(i & 1 ? boundsMax.x : boundsMin.x, i & 2 ? boundsMax.y : boundsMin.y,
                     i & 4 ? boundsMax.z : boundsMin.z);
    glm::vec3 v(view * glm::vec4(corner, 1.0f));
    lo = glm::min(lo, v), hi = glm::max(hi, v);
  }
  // Fitted on each axis on its own: the campus seen from a low sun is wider than it is tall.
  // The depth range reaches up towards the sun for moving things above the static ones.
  const glm::vec2 half((hi.x - lo.x) * 0.5f + 0.5f, (hi.y - lo.y) * 0.5f + 0.5f);
  const glm::vec2 mid((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
  const glm::mat4 proj = glm::ortho(mid.x - half.x, mid.x + half.x, mid.y - half.y, mid.y + half.y,
                                    -hi.z - kCasterReach, -lo.z + 1.0f);
  campusTexel_ = 2 * std::max(half.x, half.y) / float(kCampusSize);
  campusViewProj_ = proj * view;
  campusMatrix_ = toTexture() * campusViewProj_;
  begin(static_, kCampusSize);
  int draws = 0;
  if (statics.hasCasters())
    draws = drawInto(campusViewProj_, {0, 0, kCampusSize, kCampusSize}, [&] { return statics.drawCasters(); });
  restore({0, 0, kCampusSize, kCampusSize});
  dirty_ = {};
  return draws;
}

int ShadowPass::updateMoving(const MeshBatch& moving, size_t casterIndices, const ViewVolume& v) {
  if (!ensureMaps()) return 0;
  restore(dirty_);
  dirty_ = {};
  if (!casterIndices) return 0;
  // A sphere round the first metres of the view, in the map's texels.
  const float far = kNearReach;
  const float halfH = v.tanHalfFovY * far, halfW = halfH * v.aspect;
  const glm::vec3 farCenter = v.position + v.forward * far;
  const glm::vec3 corner = farCenter + v.right * halfW + v.up * halfH;
  const glm::vec3 center = v.position + v.forward * (far * 0.5f);
  const float radius = std::max(glm::length(corner - center), glm::length(v.position - center)) + 1.0f;
  const glm::vec4 c = campusMatrix_ * glm::vec4(center, 1.0f);
  const float r = radius / std::max(campusTexel_, 1e-6f) + 2.0f;
  const float cx = c.x * float(kCampusSize), cy = c.y * float(kCampusSize);
  Rect area{int(std::floor(cx - r)), int(std::floor(cy - r)), int(std::ceil(cx + r)), int(std::ceil(cy + r))};
  area.x0 = std::max(area.x0, 1), area.y0 = std::max(area.y0, 1);
  area.x1 = std::min(area.x1, kCampusSize - 1), area.y1 = std::min(area.y1, kCampusSize - 1);
  if (area.empty()) return 0;
  glBindFramebuffer(GL_FRAMEBUFFER, live_.fbo);
  glViewport(0, 0, kCampusSize, kCampusSize);
  glDepthMask(GL_TRUE);
  dirty_ = area;
  return drawInto(campusViewProj_, area, [&] {
    moving.drawFirst(casterIndices);
    return 1;
  });
}

void ShadowPass::bind(int unit) const {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, live_.depth);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace eng::render
