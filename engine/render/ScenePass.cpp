#include "engine/render/ScenePass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/RiggedMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/render/RenderMath.h"
#include "engine/render/Shaders.h"

namespace eng::render {

namespace {

// Mesh ids: the fixed shapes (spheres in three sizes: small ones need few triangles), then
// capsules by height/diameter in quarter steps, so a capsule of any proportions keeps round
// caps while sharing a handful of meshes.
constexpr int kBoxId = 0, kPlaneId = 1, kSphereId = 2, kCylinderId = 3, kSmallSphereId = 4, kTinySphereId = 5;
constexpr int kCapsuleMinKey = 6, kCapsuleMaxKey = 40, kMeshIdCount = kCapsuleMaxKey + 1;
/// World diameters, metres, below which a sphere uses the coarser meshes (eyes and hands
/// are tiny; a head is small). Triangle count is what a software rasteriser pays for.
constexpr float kTinySphereDiameter = 0.1f, kSmallSphereDiameter = 0.5f;

/// Light used when the scene has none: a warm sun high in the south-east.
const glm::vec3 kDefaultSunDirection = glm::normalize(glm::vec3(0.45f, -0.8f, 0.55f));
const glm::vec3 kDefaultSunColor{0.78f, 0.75f, 0.70f};
/// Fog reach on high quality, per metre (0.004: a third of the colour gone at 100 m).
constexpr float kFogDensity = 0.004f;
/// Blob shadow darkness (0..1) and size relative to the character's height.
constexpr float kBlobStrength = 0.5f, kBlobDiameterPerHeight = 0.45f;

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}
uint64_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

float worldDiameter(Vec3 size, Vec3 scale) {
  return std::max({std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z)});
}

float capsuleRatio(Vec3 size, Vec3 scale) {
  float diameter = std::max(std::fabs(size.x * scale.x), std::fabs(size.z * scale.z));
  return diameter > 1e-6f ? std::fabs(size.y * scale.y) / diameter : 1.0f;
}

/// What picks a shape's mesh variant: a capsule's height over diameter, a sphere's diameter.
float shapeParameter(MeshShape shape, Vec3 size, Vec3 scale) {
  if (shape == MeshShape::Capsule) return capsuleRatio(size, scale);
  if (shape == MeshShape::Sphere) return worldDiameter(size, scale);
  return 1;
}

glm::mat4 shapeMatrix(const glm::mat4& world, Vec3 offset, Quat rotation, Vec3 size) {
  glm::mat4 m = glm::translate(world, toGlm(offset)) * rotationMatrix(rotation);
  return glm::scale(m, toGlm(size));
}

}  // namespace

QualitySettings QualitySettings::forLevel(int level) {
  if (level <= 0) return {0.6f, false, false};
  if (level == 1) return {1.0f, true, false};
  return {1.0f, true, true};
}

bool ScenePass::init(std::string& error) {
  if (!lit_.build("lit", shaders::kLitVertex, shaders::kLitFragment, error)) return false;
  if (!sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
  if (!blob_.build("blob", shaders::kBlobVertex, shaders::kBlobFragment, error)) return false;
  if (!sign_.build("sign", shaders::kSignVertex, shaders::kSignFragment, error)) return false;
  if (!glow_.build("glow", shaders::kLitVertex, shaders::kGlowFragment, error)) return false;
  sign_.use();
  glUniform1i(sign_.uniform("u_texture"), 0);
  glGenVertexArrays(1, &skyVao_);
  glGenVertexArrays(1, &blobVao_);
  glGenBuffers(1, &blobVbo_);
  glBindVertexArray(blobVao_);
  glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BlobVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(BlobVertex), reinterpret_cast<const void*>(12));
  glGenVertexArrays(1, &signVao_);
  glGenBuffers(1, &signVbo_);
  glBindVertexArray(signVao_);
  glBindBuffer(GL_ARRAY_BUFFER, signVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SignVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SignVertex), reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(SignVertex), reinterpret_cast<const void*>(20));
  glBindVertexArray(0);
  meshes_.resize(kMeshIdCount);
  return true;
}

void ScenePass::release() {
  lit_.release();
  sky_.release();
  blob_.release();
  sign_.release();
  glow_.release();
  glows_.release();
  for (GLuint* a : {&skyVao_, &blobVao_, &signVao_})
    if (*a) glDeleteVertexArrays(1, a);
  for (GLuint* b : {&blobVbo_, &signVbo_})
    if (*b) glDeleteBuffers(1, b);
  skyVao_ = blobVao_ = blobVbo_ = signVao_ = signVbo_ = 0;
  statics_.release();
  dynamics_.release();
  signs_.release();
  builtSignature_ = ~0ull;
}

int ScenePass::meshIdFor(MeshShape shape, float ratio) {
  switch (shape) {
    case MeshShape::Box: return kBoxId;
    case MeshShape::Plane: return kPlaneId;
    case MeshShape::Sphere:
      return ratio < kTinySphereDiameter ? kTinySphereId : ratio < kSmallSphereDiameter ? kSmallSphereId : kSphereId;
    case MeshShape::Cylinder: return kCylinderId;
    case MeshShape::Capsule: break;
  }
  return std::clamp(int(std::lround(ratio * 4)) + (kCapsuleMinKey - 4), kCapsuleMinKey, kCapsuleMaxKey);
}

const IndexedMesh& ScenePass::mesh(int id) {
  auto& slot = meshes_[size_t(id)];
  if (!slot) {
    MeshData data;
    switch (id) {
      case kBoxId: data = buildBox(); break;
      case kPlaneId: data = buildPlane(); break;
      case kSphereId: data = buildSphere(); break;
      case kCylinderId: data = buildCylinder(); break;
      case kSmallSphereId: data = buildSphere(12, 8); break;
      case kTinySphereId: data = buildSphere(8, 4); break;
      default: data = buildCapsule(float(id - (kCapsuleMinKey - 4)) / 4); break;
    }
    slot = std::make_unique<IndexedMesh>(indexMesh(data));
  }
  return *slot;
}

void ScenePass::addInstance(MeshShape shape, const glm::mat4& model, Color color, float ratio) {
  MeshBatch::append(dynamicVertices_, dynamicIndices_, mesh(meshIdFor(shape, ratio)), model, color);
  ++instanceTotal_;
}

uint64_t ScenePass::staticHash(const MeshRenderer& r) {
  uint64_t h = mix(0, uint64_t(uintptr_t(&r)));
  h = mix(h, uint64_t(r.shape));
  for (float f : {r.size.x, r.size.y, r.size.z, r.offset.x, r.offset.y, r.offset.z, r.color.r, r.color.g, r.color.b})
    h = mix(h, bitsOf(f));
  // A static object "never moves", but a scene builder may still place it after adding the
  // component; the transform revisions up the parent chain catch that cheaply.
  for (const Object* o = &r.object(); o; o = o->parent()) h = mix(mix(h, uint64_t(uintptr_t(o))), o->transformRevision());
  return h;
}

void ScenePass::collectObject(Object& obj, Engine& engine) {
  if (!obj.activeInHierarchy() || obj.destroyRequested()) return;
  bool haveWorld = false;
  glm::mat4 world(1.0f);
  auto worldOf = [&]() -> const glm::mat4& {
    if (!haveWorld) world = worldMatrix(obj), haveWorld = true;
    return world;
  };
  for (const auto& component : obj.components()) {
    Component* c = component.get();
    if (!c->enabled()) continue;
    if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
      if (mr->unlit) {
        const float ratio = shapeParameter(mr->shape, mr->size, obj.lossyScale());
        MeshBatch::append(glowVertices_, glowIndices_, mesh(meshIdFor(mr->shape, ratio)),
                          shapeMatrix(worldOf(), mr->offset, {}, mr->size), mr->color);
        ++instanceTotal_;
        continue;
      }
      if (mr->isStatic) {
        staticRenderers_.push_back(mr);
        staticSignature_ = mix(staticSignature_, staticHash(*mr));
        continue;
      }
      float ratio = shapeParameter(mr->shape, mr->size, obj.lossyScale());
      addInstance(mr->shape, shapeMatrix(worldOf(), mr->offset, {}, mr->size), mr->color, ratio);
    } else if (auto* humanoid = dynamic_cast<Humanoid*>(c)) {
      // Skinned people go into the moving geometry like any other mesh.
      Vec3 feet = obj.position();
      characters_.appendHumanoid(*humanoid, obj, obj.getComponent<Animator>(), time_, frame_, lastCameraPosition_,
                                 dynamicVertices_, dynamicIndices_);
      ++instanceTotal_;
      float r = humanoid->heightMeters * kBlobDiameterPerHeight * 0.5f, y = feet.y + 0.02f;
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};  // upward facing
      for (const auto& c : corners) blobs_.push_back({feet.x + c[0] * r, y, feet.z + c[1] * r, c[0], c[1]});
    } else if (auto* rig = dynamic_cast<RiggedMesh*>(c)) {
      characters_.appendRigged(*rig, obj, dynamicVertices_, dynamicIndices_);
      ++instanceTotal_;
    } else if (auto* sign = dynamic_cast<TextSign*>(c)) {
      const SignTexture& tex = signs_.get(*sign, frame_);
      float h = tex.heightInLetters * sign->height, w = tex.widthInLetters * sign->height;
      addInstance(MeshShape::Box, shapeMatrix(worldOf(), {}, {}, {w, h, 0.06f}), sign->background, 1);
      if (tex.lettered) {
        // Read from the +Z side, the text runs along the sign's -X.
        const glm::mat4 m = shapeMatrix(worldOf(), {0, 0, 0.031f}, {}, {w, h, 1});
        const glm::vec3 n = glm::vec3(m[2]);
        const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                     {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
        for (const auto& c : corners) {
          glm::vec4 p = m * glm::vec4(c[0], c[1], 0, 1);
          float u = lerp(tex.u0, tex.u1, 0.5f - c[0]), v = lerp(tex.v0, tex.v1, 0.5f - c[1]);
          signVertices_.push_back({p.x, p.y, p.z, u, v, n.x, n.y, n.z});
        }
      }
    } else if (auto* light = dynamic_cast<Light*>(c)) {
      if (!haveLight_) {
        haveLight_ = true;
        lightDir_ = toGlm(obj.forward().normalized());
        lightColor_ = rgb(light->color) * light->intensity * 0.8f;
      }
    } else if (auto* camera = dynamic_cast<Camera*>(c)) {
      cameras_.push_back(camera);
    }
  }
  for (Object* child : obj.children()) collectObject(*child, engine);
}

void ScenePass::collect(Engine& engine) {
  dynamicVertices_.clear();
  dynamicIndices_.clear();
  instanceTotal_ = 0;
  blobs_.clear();
  glowVertices_.clear();
  glowIndices_.clear();
  signVertices_.clear();
  cameras_.clear();
  staticRenderers_.clear();
  staticSignature_ = 0;
  haveLight_ = false;
  time_ = engine.time().time;
  frame_ = engine.time().frameCount;
  for (Object* root : engine.roots()) collectObject(*root, engine);
  if (!haveLight_) {
    lightDir_ = kDefaultSunDirection;
    lightColor_ = kDefaultSunColor;
  }
  if (staticSignature_ != builtSignature_) rebuildStatics();
  signs_.finishFrame();
  if (frame_ % 120 == 0) signs_.sweep(frame_), characters_.sweep(frame_);

  visibleCamera_ = nullptr;
  for (Camera* c : cameras_) {
    if (!visibleCamera_ || c->depth > visibleCamera_->depth ||
        (c->depth == visibleCamera_->depth && c->object().compareTag("MainCamera") &&
         !visibleCamera_->object().compareTag("MainCamera")))
      visibleCamera_ = c;
  }
  if (visibleCamera_) lastCameraPosition_ = visibleCamera_->object().position();
}

void ScenePass::rebuildStatics() {
  staticVertices_.clear();
  staticIndices_.clear();
  for (const MeshRenderer* r : staticRenderers_) {
    const Object& obj = r->object();
    float ratio = shapeParameter(r->shape, r->size, obj.lossyScale());
    MeshBatch::append(staticVertices_, staticIndices_, mesh(meshIdFor(r->shape, ratio)),
                      shapeMatrix(worldMatrix(obj), r->offset, {}, r->size), r->color);
  }
  statics_.upload(staticVertices_, staticIndices_, false);
  builtSignature_ = staticSignature_;
  ++staticRebuilds_;
}

void ScenePass::clearEmpty() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

int ScenePass::draw(const Camera& camera, int width, int height, const QualitySettings& quality) {
  const Object& camObj = camera.object();
  const Vec3 camPos = camObj.position();
  const Quat camRot = camObj.rotation();
  const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
  const float fov = clamp(camera.fieldOfView, 1.0f, 179.0f);
  const float nearClip = std::max(camera.nearClip, 0.001f);
  const float farClip = std::max(camera.farClip, nearClip * 2);
  const glm::mat4 viewProj = projectionMatrix(fov, aspect, nearClip, farClip) * viewMatrix(camPos, camRot);
  int draws = 0;

  // Sky from the camera's clear colour: deeper overhead, paler at the horizon.
  const glm::vec3 clear = rgb(camera.clearColor);
  const glm::vec3 zenith = clear * 0.78f;
  const glm::vec3 horizon = glm::mix(clear, glm::vec3(1.0f), 0.5f);
  const glm::vec3 ground = glm::mix(clear, glm::vec3(0.62f, 0.62f, 0.6f), 0.6f) * 0.85f;
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  sky_.use();
  const float tanY = std::tan(fov * kDegToRad * 0.5f);
  const glm::vec3 fwd = toGlm(camRot * Vec3::forward()), right = toGlm(camRot * Vec3::right()),
                  up = toGlm(camRot * Vec3::up());
  glUniform3fv(sky_.uniform("u_forward"), 1, glm::value_ptr(fwd));
  glUniform3fv(sky_.uniform("u_right"), 1, glm::value_ptr(right * (tanY * aspect)));
  glUniform3fv(sky_.uniform("u_up"), 1, glm::value_ptr(up * tanY));
  glUniform3fv(sky_.uniform("u_zenith"), 1, glm::value_ptr(zenith));
  glUniform3fv(sky_.uniform("u_horizon"), 1, glm::value_ptr(horizon));
  glUniform3fv(sky_.uniform("u_ground"), 1, glm::value_ptr(ground));
  glUniform3fv(sky_.uniform("u_sunDir"), 1, glm::value_ptr(-lightDir_));
  glUniform3fv(sky_.uniform("u_sunColor"), 1, glm::value_ptr(lightColor_));
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draws;

  // Opaque geometry. Meshes wind counter-clockwise in our left-handed space, which the
  // Z-flipped view turns clockwise on screen.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  const float fogDensity = quality.fog ? kFogDensity : 0.0f;
  lit_.use();
  glUniformMatrix4fv(lit_.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(lit_.uniform("u_lightDir"), 1, glm::value_ptr(lightDir_));
  glUniform3fv(lit_.uniform("u_lightColor"), 1, glm::value_ptr(lightColor_));
  glUniform3f(lit_.uniform("u_skyAmbient"), 0.50f, 0.54f, 0.62f);
  glUniform3f(lit_.uniform("u_groundAmbient"), 0.34f, 0.31f, 0.28f);
  glUniform3f(lit_.uniform("u_cameraPos"), camPos.x, camPos.y, camPos.z);
  glUniform3fv(lit_.uniform("u_fogColor"), 1, glm::value_ptr(horizon));
  glUniform1f(lit_.uniform("u_fogDensity"), fogDensity);
  if (statics_.vertexCount()) {
    statics_.draw();
    ++draws;
  }

  if (!dynamicIndices_.empty()) {
    dynamics_.upload(dynamicVertices_, dynamicIndices_, true);
    dynamics_.draw();
    ++draws;
  }

  if (!signVertices_.empty() && signs_.atlas()) {
    sign_.use();
    glUniformMatrix4fv(sign_.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(sign_.uniform("u_lightDir"), 1, glm::value_ptr(lightDir_));
    glUniform3fv(sign_.uniform("u_lightColor"), 1, glm::value_ptr(lightColor_));
    glUniform3f(sign_.uniform("u_cameraPos"), camPos.x, camPos.y, camPos.z);
    glUniform3fv(sign_.uniform("u_fogColor"), 1, glm::value_ptr(horizon));
    glUniform1f(sign_.uniform("u_fogDensity"), fogDensity);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, signs_.atlas());
    glBindVertexArray(signVao_);
    glBindBuffer(GL_ARRAY_BUFFER, signVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(signVertices_.size() * sizeof(SignVertex)), signVertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(signVertices_.size()));
    ++draws;
  }

  if (quality.shadows && !blobs_.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    blob_.use();
    glUniformMatrix4fv(blob_.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(blob_.uniform("u_strength"), kBlobStrength);
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(blobs_.size() * sizeof(BlobVertex)), blobs_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(blobs_.size()));
    ++draws;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  if (!glowIndices_.empty()) {
    // Seen from inside and out, over what is already drawn, hiding nothing behind it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glow_.use();
    glUniformMatrix4fv(glow_.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(glow_.uniform("u_cameraPos"), camPos.x, camPos.y, camPos.z);
    glows_.upload(glowVertices_, glowIndices_, true);
    glows_.draw();
    ++draws;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  return draws;
}

}  // namespace eng::render
