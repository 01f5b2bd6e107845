#include "engine/render/ScenePass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/RiggedMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include <chrono>
#include <filesystem>

#include "engine/render/MaterialLook.h"
#include "engine/render/NoiseTexture.h"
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
/// Fog reach, per metre in powers of two (0.0058: a third of the colour gone at 100 m).
constexpr float kFogDensity = 0.0058f;
/// Linear light: the sun's strength, a slightly yellow tint, and the cool sky and warm
/// bounce that fill the shade. Chosen so that shade shows 40-55 % of the sunlit colour.
constexpr float kSunStrength = 2.9f;
const glm::vec3 kSunTint{1.0f, 0.94f, 0.80f};
const glm::vec3 kSkyFill{0.45f, 0.55f, 0.72f};
const glm::vec3 kBounceFill{0.30f, 0.26f, 0.20f};
/// Scene light to the film curve's input.
constexpr float kExposure = 0.55f;
/// Target cell of the grid that static boxes and planes are cut into for the occlusion
/// bake, metres, and the most cells along one side (the ground: 150 m in 96 cells).
constexpr float kOcclusionCell = 1.0f;
constexpr int kMaxCellsPerSide = 96;
/// After the bake, grid cells merge where the occlusion runs flat or evenly to within this
/// much (of 255), into rectangles of at most this many cells a side: the broad colour noise
/// rides on the vertices too, and needs a few per room.
constexpr int kOcclusionTolerance = 8, kMaxMergedCells = 4;
/// Half the shorter side of the smallest static face that hides chunks behind it, metres.
constexpr float kLeastOccluderHalf = 0.3f;
/// Blob shadow darkness (0..1) and size relative to the character's height.
constexpr float kBlobStrength = 0.5f, kBlobDiameterPerHeight = 0.45f;

glm::vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

/// The solid static boxes, found by where they stand on the ground, for dropping the faces
/// that lie inside one (a frame's back against its wall, a wall's foot on the ground slab):
/// the camera never is inside a solid, so such a face is never seen.
class SolidBoxes {
 public:
  SolidBoxes(const std::vector<Occluder>& boxes, const std::vector<uint8_t>& solid) : boxes_(boxes) {
    for (size_t i = 0; i < boxes.size(); ++i)
      if (solid[i]) {
        float lo[2], hi[2];
        footprint(boxes[i], lo, hi);
        for (int z = cell(lo[1]); z <= cell(hi[1]); ++z)
          for (int x = cell(lo[0]); x <= cell(hi[0]); ++x) cells_[key(x, z)].push_back(uint32_t(i));
      }
  }
  /// True when the face with these corners, looking along `normal`, lies wholly inside a
  /// solid box other than `self` with its front inside it too.
  bool buries(const Vec3 (&corners)[4], Vec3 normal, size_t self) const {
    const Vec3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    const Vec3 front = centre + normal * kFrontReach;
    auto it = cells_.find(key(cell(centre.x), cell(centre.z)));
    if (it == cells_.end()) return false;
    for (uint32_t b : it->second) {
      if (b == self || !within(boxes_[b], front, -kSkin)) continue;
      if (std::all_of(corners, corners + 4, [&](Vec3 c) { return within(boxes_[b], c, kSkin); })) return true;
    }
    return false;
  }

 private:
  /// How far in front of a face its front is looked for, and the rounding allowed at a box's
  /// surface, metres.
  static constexpr float kFrontReach = 0.01f, kSkin = 0.001f;
  static constexpr float kCell = 4.0f;
  static int cell(float v) { return int(std::floor(v / kCell)); }
  static int64_t key(int x, int z) { return (int64_t(x) << 32) ^ int64_t(uint32_t(z)); }
  static void footprint(const Occluder& o, float (&lo)[2], float (&hi)[2]) {
    float ex = 0, ez = 0;
    const float half[3] = {o.half.x, o.half.y, o.half.z};
    for (int k = 0; k < 3; ++k) ex += std::fabs(o.axis[k].x) * half[k], ez += std::fabs(o.axis[k].z) * half[k];
    lo[0] = o.center.x - ex, lo[1] = o.center.z - ez, hi[0] = o.center.x + ex, hi[1] = o.center.z + ez;
  }
  static bool within(const Occluder& o, Vec3 p, float margin) {
    const Vec3 d = p - o.center;
    return std::fabs(dot(d, o.axis[0])) <= o.half.x + margin && std::fabs(dot(d, o.axis[1])) <= o.half.y + margin &&
           std::fabs(dot(d, o.axis[2])) <= o.half.z + margin;
  }

  const std::vector<Occluder>& boxes_;
  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
};

/// Gives a vector's memory back. Assigning `{}` picks the initializer-list overload, which
/// empties the vector but keeps its storage.
template <class T>
void freeStorage(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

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
  if (level <= 0) return {0.6f, 0, false, false, false};
  if (level == 1) return {1.0f, 1, true, true, false};
  return {1.0f, 2, true, true, true};
}

const GlProgram* ScenePass::litProgram(int variant) {
  GlProgram& lit = lit_[variant];
  if (lit.id()) return &lit;
  if (litFailed_[variant]) return nullptr;
  for (GlProgram& other : lit_) other.release();
  const std::string fragment = "#define SHADOW_TAPS " +
                               std::to_string(kVariantTaps[variant]) + "\n" + shaders::kLitFragmentBody;
  std::string error;
  if (!lit.build("lit", shaders::kLitVertex, fragment.c_str(), error)) {
    // Reported once; the geometry is then left undrawn rather than recompiled every frame.
    litFailed_[variant] = true;
    error_ = error;
    return nullptr;
  }
  lit.use();
  glUniform1i(lit.uniform("u_detail"), 0);
  glUniform1i(lit.uniform("u_shadow"), 1);
  loadMaterialLook(lit);
  return &lit;
}

std::string ScenePass::takeError() {
  std::string shadow = shadows_.takeError();
  if (error_.empty()) return shadow;
  return std::exchange(error_, {}) + (shadow.empty() ? "" : "; " + shadow);
}

bool ScenePass::init(std::string& error) {
  // The lit program is compiled when the first frame's quality asks for it (litProgram).
  noiseTexels_ = makeNoiseTexels();
  if (!sky_.init(noiseTexels_, error) || !shadows_.init(error)) return false;
  {
    const std::vector<uint8_t> layers = makeDetailLayers(noiseTexels_);
    glGenTextures(1, &detailTexture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, detailTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, kDetailSize, kDetailSize, kMaterialCount, 0, GL_RED, GL_UNSIGNED_BYTE,
                 layers.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // One texel per read, not four: a filtered read is a large share of a software-rendered
    // pixel, and at 5 mm a texel the joints stay crisp rather than blocky.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  if (!blob_.build("blob", shaders::kBlobVertex, shaders::kBlobFragment, error)) return false;
  if (!sign_.build("sign", shaders::kSignVertex, shaders::kSignFragment, error)) return false;
  if (!glow_.build("glow", shaders::kGlowVertex, shaders::kGlowFragment, error)) return false;
  sign_.use();
  glUniform1i(sign_.uniform("u_texture"), 0);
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
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SignVertex), reinterpret_cast<const void*>(32));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SignVertex), reinterpret_cast<const void*>(36));
  glBindVertexArray(0);
  meshes_.resize(kMeshIdCount);
  return true;
}

void ScenePass::release() {
  for (GlProgram& p : lit_) p.release();
  sky_.release();
  shadows_.release();
  census_.release();
  if (detailTexture_) glDeleteTextures(1, &detailTexture_);
  detailTexture_ = 0;
  blob_.release();
  sign_.release();
  glow_.release();
  glows_.release();
  for (GLuint* a : {&blobVao_, &signVao_})
    if (*a) glDeleteVertexArrays(1, a);
  for (GLuint* b : {&blobVbo_, &signVbo_})
    if (*b) glDeleteBuffers(1, b);
  blobVao_ = blobVbo_ = signVao_ = signVbo_ = 0;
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

void ScenePass::addInstance(MeshShape shape, const glm::mat4& model, Color color, float ratio, Material material,
                            bool castsShadow) {
  const size_t vertices = (castsShadow ? dynamicVertices_ : quietVertices_).size();
  const size_t indices = (castsShadow ? dynamicIndices_ : quietIndices_).size();
  MeshBatch::append(castsShadow ? dynamicVertices_ : quietVertices_, castsShadow ? dynamicIndices_ : quietIndices_,
                    mesh(meshIdFor(shape, ratio)), model, color, material);
  notePiece(castsShadow, vertices, indices);
  ++instanceTotal_;
}

void ScenePass::notePiece(bool caster, size_t firstVertex, size_t firstIndex) {
  const std::vector<BatchVertex>& vertices = caster ? dynamicVertices_ : quietVertices_;
  const std::vector<uint32_t>& indices = caster ? dynamicIndices_ : quietIndices_;
  if (indices.size() == firstIndex) return;
  MovingPiece piece;
  piece.firstIndex = uint32_t(firstIndex);
  piece.indexCount = uint32_t(indices.size() - firstIndex);
  piece.lowVertex = uint32_t(firstVertex);
  piece.highVertex = uint32_t(vertices.size() - 1);
  piece.min = glm::vec3(1e30f), piece.max = glm::vec3(-1e30f);
  for (size_t i = firstVertex; i < vertices.size(); ++i) {
    const glm::vec3 p = toGlm(vertices[i].position);
    piece.min = glm::min(piece.min, p), piece.max = glm::max(piece.max, p);
  }
  (caster ? movingPieces_ : quietPieces_).push_back(piece);
}

int ScenePass::drawMoving(const glm::mat4& viewProj) {
  movingTrianglesDrawn_ = 0;
  if (dynamicIndices_.empty()) return 0;
  if (!culling_) {
    dynamics_.draw();
    movingTrianglesDrawn_ = dynamicIndices_.size() / 3;
    return 1;
  }
  // People, the car and props one by one: outside the view or wholly behind the static walls
  // of this frame, they are left out; the rest go in runs of neighbours, one draw each.
  const Frustum frustum = Frustum::fromMatrix(viewProj);
  auto seen = [&](const MovingPiece& p) { return frustum.mayContain(p.min, p.max) && !statics_.hidesBox(p.min, p.max); };
  int draws = 0;
  for (size_t i = 0; i < movingPieces_.size();) {
    if (!seen(movingPieces_[i])) {
      ++i;
      continue;
    }
    uint32_t low = movingPieces_[i].lowVertex, high = movingPieces_[i].highVertex;
    size_t j = i + 1;
    while (j < movingPieces_.size() && movingPieces_[j].firstIndex == movingPieces_[j - 1].firstIndex + movingPieces_[j - 1].indexCount &&
           seen(movingPieces_[j]))
      low = std::min(low, movingPieces_[j].lowVertex), high = std::max(high, movingPieces_[j].highVertex), ++j;
    const uint32_t first = movingPieces_[i].firstIndex;
    const uint32_t count = movingPieces_[j - 1].firstIndex + movingPieces_[j - 1].indexCount - first;
    dynamics_.drawRange(first, count, low, high);
    movingTrianglesDrawn_ += count / 3;
    ++draws;
    i = j;
  }
  return draws;
}

uint64_t ScenePass::staticHash(const MeshRenderer& r) {
  uint64_t h = mix(0, uint64_t(uintptr_t(&r)));
  h = mix(h, uint64_t(r.shape));
  for (float f : {r.size.x, r.size.y, r.size.z, r.offset.x, r.offset.y, r.offset.z, r.color.r, r.color.g, r.color.b})
    h = mix(h, bitsOf(f));
  h = mix(mix(h, uint64_t(r.material)), uint64_t(r.castShadows));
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
      addInstance(mr->shape, shapeMatrix(worldOf(), mr->offset, {}, mr->size), mr->color, ratio, mr->material,
                  mr->castShadows);
    } else if (auto* humanoid = dynamic_cast<Humanoid*>(c)) {
      if (humanoid->opacity < 1) {
        // Faded: drawn with the glows, its colours' alpha the strength it keeps.
        if (humanoid->opacity <= 0) continue;
        const size_t first = glowVertices_.size();
        characters_.appendHumanoid(*humanoid, obj, obj.getComponent<Animator>(), time_, frame_, lastCameraPosition_,
                                   glowVertices_, glowIndices_);
        const uint8_t alpha = uint8_t(clamp01(humanoid->opacity) * 255.0f + 0.5f);
        for (size_t i = first; i < glowVertices_.size(); ++i) glowVertices_[i].color[3] = alpha;
        ++instanceTotal_;
        continue;
      }
      // Skinned people go into the moving geometry like any other mesh.
      Vec3 feet = obj.position();
      const size_t vertices = dynamicVertices_.size(), indices = dynamicIndices_.size();
      characters_.appendHumanoid(*humanoid, obj, obj.getComponent<Animator>(), time_, frame_, lastCameraPosition_,
                                 dynamicVertices_, dynamicIndices_);
      notePiece(true, vertices, indices);
      ++instanceTotal_;
      float r = humanoid->heightMeters * kBlobDiameterPerHeight * 0.5f, y = feet.y + 0.02f;
      const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};  // upward facing
      for (const auto& c : corners) blobs_.push_back({feet.x + c[0] * r, y, feet.z + c[1] * r, c[0], c[1]});
    } else if (auto* rig = dynamic_cast<RiggedMesh*>(c)) {
      const size_t vertices = dynamicVertices_.size(), indices = dynamicIndices_.size();
      characters_.appendRigged(*rig, obj, dynamicVertices_, dynamicIndices_);
      notePiece(true, vertices, indices);
      ++instanceTotal_;
    } else if (auto* sign = dynamic_cast<TextSign*>(c)) {
      const SignTexture& tex = signs_.get(*sign, frame_);
      float h = tex.heightInLetters * sign->height, w = tex.widthInLetters * sign->height;
      addInstance(MeshShape::Box, shapeMatrix(worldOf(), {}, {}, {w, h, 0.06f}), sign->background, 1,
                  Material::PaintedWall, true);
      if (tex.lettered) {
        // Read from the +Z side, the text runs along the sign's -X.
        const glm::mat4 m = shapeMatrix(worldOf(), {0, 0, 0.031f}, {}, {w, h, 1});
        const glm::vec3 n = glm::vec3(m[2]);
        const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                     {-0.5f, -0.5f}, {0.5f, 0.5f},  {-0.5f, 0.5f}};
        auto bytes = [](Color c) {
          auto b = [](float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); };
          return std::array<uint8_t, 4>{b(c.r), b(c.g), b(c.b), 255};
        };
        const std::array<uint8_t, 4> ink = bytes(sign->color), plate = bytes(sign->background);
        for (const auto& c : corners) {
          glm::vec4 p = m * glm::vec4(c[0], c[1], 0, 1);
          float u = lerp(tex.u0, tex.u1, 0.5f - c[0]), v = lerp(tex.v0, tex.v1, 0.5f - c[1]);
          signVertices_.push_back({p.x, p.y, p.z, u, v, n.x, n.y, n.z, {ink[0], ink[1], ink[2], ink[3]},
                                   {plate[0], plate[1], plate[2], plate[3]}});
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
  quietVertices_.clear();
  quietIndices_.clear();
  movingPieces_.clear();
  quietPieces_.clear();
  aoCache_.setFolder(engine.app().cacheDir());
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
  // Shadow casters first, so the shadow pass draws a prefix of the same buffer.
  dynamicCasterIndices_ = dynamicIndices_.size();
  const uint32_t base = uint32_t(dynamicVertices_.size());
  dynamicVertices_.insert(dynamicVertices_.end(), quietVertices_.begin(), quietVertices_.end());
  for (uint32_t i : quietIndices_) dynamicIndices_.push_back(base + i);
  for (MovingPiece p : quietPieces_) {
    p.firstIndex += uint32_t(dynamicCasterIndices_);
    p.lowVertex += base, p.highVertex += base;
    movingPieces_.push_back(p);
  }
  paintBroadNoise(dynamicVertices_.data(), dynamicVertices_.size());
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
  const auto start = std::chrono::steady_clock::now();
  // The old set's buffers go first: nothing draws them again, and the merge below is the
  // largest thing this pass ever holds on the CPU.
  statics_.release();
  staticVertices_.clear();
  staticIndices_.clear();
  std::vector<Occluder> occluders;
  occluders.reserve(staticRenderers_.size());
  glm::vec3 lo(1e30f), hi(-1e30f), groundLo(1e30f), groundHi(-1e30f);
  auto cellsFor = [](float extent) { return std::clamp(int(std::ceil(extent / kOcclusionCell)), 1, kMaxCellsPerSide); };
  struct Piece {
    uint32_t firstVertex, firstIndex, indexCount;
    bool caster;
    std::vector<GridFace> grid;
  };
  std::vector<Piece> pieces;
  pieces.reserve(staticRenderers_.size());
  std::vector<uint8_t> solid;  // per piece (and occluder): an opaque box
  solid.reserve(staticRenderers_.size());
  std::vector<OccluderFace> hiders;
  // Shadow casters first, so the shadow pass draws a prefix of the same buffer.
  // Later objects first: scenes build the ground before what stands on it, and drawing it
  // last lets the depth test skip the ground's pixels that walls and furniture cover.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = staticRenderers_.rbegin(); it != staticRenderers_.rend(); ++it) {
      const MeshRenderer* r = *it;
      if (r->castShadows != (pass == 0)) continue;
      const Object& obj = r->object();
      const glm::mat4 model = shapeMatrix(worldMatrix(obj), r->offset, {}, r->size);
      const glm::vec3 extent(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                             glm::length(glm::vec3(model[2])));
      const size_t first = staticVertices_.size();
      pieces.push_back({uint32_t(first), uint32_t(staticIndices_.size()), 0, pass == 0, {}});
      // Boxes and planes are cut into a grid so the baked occlusion can shade across them.
      if (r->shape == MeshShape::Box || r->shape == MeshShape::Plane) {
        IndexedMesh grid = r->shape == MeshShape::Box
                               ? buildGridBox(cellsFor(extent.x), cellsFor(extent.y), cellsFor(extent.z))
                               : buildGridPlane(cellsFor(extent.x), cellsFor(extent.z));
        MeshBatch::append(staticVertices_, staticIndices_, grid, model, r->color, r->material);
        // Its triangles are made again from the grid once the occlusion is known.
        staticIndices_.resize(pieces.back().firstIndex);
        pieces.back().grid = std::move(grid.grid);
      } else {
        MeshBatch::append(staticVertices_, staticIndices_,
                          mesh(meshIdFor(r->shape, shapeParameter(r->shape, r->size, obj.lossyScale()))), model,
                          r->color, r->material);
      }
      pieces.back().indexCount = uint32_t(staticIndices_.size()) - pieces.back().firstIndex;
      // Boxes hide what lies behind them from the camera, glass too: it is drawn opaque,
      // the sky's reflection over its colour (the windows of a facade would otherwise let
      // every room behind it be drawn).
      if (r->shape == MeshShape::Box) {
        const size_t before = hiders.size();
        appendBoxFaces(glm::vec3(model[3]), glm::vec3(model[0]) * 0.5f, glm::vec3(model[1]) * 0.5f,
                       glm::vec3(model[2]) * 0.5f, hiders);
        // Trims and the edges of walls cover too few pixels to hide anything.
        hiders.erase(std::remove_if(hiders.begin() + long(before), hiders.end(),
                                    [](const OccluderFace& f) {
                                      return std::min(glm::length(f.halfU), glm::length(f.halfV)) < kLeastOccluderHalf;
                                    }),
                     hiders.end());
      }
      Occluder o;
      o.center = fromGlm(glm::vec3(model[3]));
      for (int k = 0; k < 3; ++k)
        o.axis[k] = extent[k] > 1e-6f ? fromGlm(glm::vec3(model[k]) / extent[k]) : o.axis[k];
      o.half = fromGlm(extent * 0.5f);
      if (r->shape == MeshShape::Plane) o.half.y = 0.005f;
      occluders.push_back(o);
      solid.push_back(r->shape == MeshShape::Box && r->material != Material::Glass ? 1 : 0);
      if (pass == 0) {
        glm::vec3 a(1e30f), b(-1e30f);
        for (size_t i = first; i < staticVertices_.size(); ++i) {
          const Vec3 p = staticVertices_[i].position;
          a = glm::min(a, toGlm(p)), b = glm::max(b, toGlm(p));
        }
        // Ground and floors shade nothing worth a shadow map's texels.
        if (b.y > 0.1f) lo = glm::min(lo, a), hi = glm::max(hi, b);
      }
      for (size_t i = first; i < staticVertices_.size(); ++i) {
        const glm::vec3 p = toGlm(staticVertices_[i].position);
        groundLo = glm::min(groundLo, p), groundHi = glm::max(groundHi, p);
      }
    }
  }
  if (lo.x > hi.x) lo = hi = glm::vec3(0.0f);
  // The map also spans all the ground, where moving things cast into it.
  lo.x = std::min(lo.x, groundLo.x), lo.z = std::min(lo.z, groundLo.z);
  hi.x = std::max(hi.x, groundHi.x), hi.z = std::max(hi.z, groundHi.z);
  // Room round the casters for their shadows on the ground.
  const float reach = std::max(0.0f, hi.y) * 1.3f + 1.0f;
  casterMin_ = glm::vec3(lo.x - reach, std::min(lo.y, 0.0f), lo.z - reach);
  casterMax_ = glm::vec3(hi.x + reach, hi.y, hi.z + reach);
  bakeOcclusion(occluders);

  // Grids shed the cuts their occlusion does not need: fewer, larger triangles are what a
  // software rasteriser draws fastest, since it shades every small triangle's pixel blocks whole.
  std::vector<BatchVertex> vertices;
  std::vector<uint32_t> indices, remap(staticVertices_.size(), ~0u);
  std::vector<uint8_t> ao;
  const SolidBoxes solids(occluders, solid);
  // A face's triangles use only its own vertices, so the first corner tells whose they are.
  auto dropBuriedFaces = [&](const Piece& p, size_t self, std::vector<uint32_t>& local) {
    if (!solid[self]) return;
    for (const GridFace& f : p.grid) {
      auto at = [&](int i, int j) { return staticVertices_[p.firstVertex + f.firstVertex + uint32_t(j * (f.nu + 1) + i)]; };
      const Vec3 corners[4] = {at(0, 0).position, at(f.nu, 0).position, at(f.nu, f.nv).position, at(0, f.nv).position};
      if (!solids.buries(corners, at(0, 0).normal, self)) continue;
      const uint32_t first = f.firstVertex, end = f.firstVertex + uint32_t((f.nu + 1) * (f.nv + 1));
      size_t kept = 0;
      for (size_t t = 0; t < local.size(); t += 3)
        if (local[t] < first || local[t] >= end)
          for (int k = 0; k < 3; ++k) local[kept++] = local[t + size_t(k)];
      local.resize(kept);
    }
  };
  vertices.reserve(staticVertices_.size() / 2);
  // About two triangles per vertex kept, as the campus coarsens.
  indices.reserve(staticIndices_.size() + staticVertices_.size() * 2);
  size_t casterIndices = 0;
  for (const Piece& p : pieces) {
    std::vector<uint32_t> local;
    if (!p.grid.empty()) {
      const GridFace& last = p.grid.back();
      ao.resize(last.firstVertex + uint32_t((last.nu + 1) * (last.nv + 1)));
      for (size_t i = 0; i < ao.size(); ++i) ao[i] = staticVertices_[p.firstVertex + i].surface[1];
      local = coarsenGrid(p.grid, ao.data(), kOcclusionTolerance, kMaxMergedCells);
      dropBuriedFaces(p, size_t(&p - pieces.data()), local);
      for (uint32_t& v : local) v += p.firstVertex;
    } else {
      local.assign(staticIndices_.begin() + p.firstIndex, staticIndices_.begin() + p.firstIndex + p.indexCount);
    }
    for (uint32_t v : local) {
      if (remap[v] == ~0u) remap[v] = uint32_t(vertices.size()), vertices.push_back(staticVertices_[v]);
      indices.push_back(remap[v]);
    }
    if (p.caster) casterIndices = indices.size();
  }
  staticCasterIndices_ = casterIndices;
  freeStorage(remap);
  freeStorage(occluders);
  // Each stage's copy goes as soon as the next is made: a level's campus would otherwise hold
  // three at once. The driver keeps its own; the merge is rebuilt from the scene when the set
  // changes.
  freeStorage(staticVertices_);
  freeStorage(staticIndices_);
  freeStorage(pieces);
  paintBroadNoise(vertices.data(), vertices.size());
  ChunkedMesh chunked = chunkMesh(vertices, indices, staticCasterIndices_, StaticChunks::kCell);
  freeStorage(vertices);
  freeStorage(indices);
  statics_.upload(std::move(chunked), std::move(hiders));
  builtSignature_ = staticSignature_;
  ++staticRebuilds_;
  buildMilliseconds_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ScenePass::paintBroadNoise(BatchVertex* vertices, size_t count) const {
  if (noiseTexels_.empty()) return;
  constexpr int kMask = kNoiseSize - 1;
  const uint8_t* texels = noiseTexels_.data();
  for (size_t i = 0; i < count; ++i) {
    BatchVertex& v = vertices[i];
    // Projected along the normal's main axis as the fragment stage does, and filtered as
    // the GPU filters the texture's top level, so both halves of the material agree.
    const Vec3 p = v.position, an{std::fabs(v.normal.x), std::fabs(v.normal.y), std::fabs(v.normal.z)};
    float s, t;
    if (an.y >= std::max(an.x, an.z)) s = p.x, t = p.z;
    else if (an.x >= an.z) s = p.z, t = p.y;
    else s = p.x, t = p.y;
    const float scale = broadScale(v.surface[0]);
    const float x = s * scale * float(kNoiseSize) - 0.5f, y = t * scale * float(kNoiseSize) - 0.5f;
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float fx = x - fx0, fy = y - fy0;
    // Wrapped in 64 bits: a far vertex's texel coordinate may not fit in an int.
    const int x0 = int(int64_t(fx0) & kMask), y0 = int(int64_t(fy0) & kMask);
    const int x1 = (x0 + 1) & kMask, y1 = (y0 + 1) & kMask;
    for (int channel : {0, 3}) {
      auto at = [&](int tx, int ty) { return float(texels[(size_t(ty) * kNoiseSize + size_t(tx)) * 4 + size_t(channel)]); };
      const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
      const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
      v.surface[channel == 0 ? 2 : 3] = uint8_t(std::lround(top + (bottom - top) * fy));
    }
  }
}

void ScenePass::bakeOcclusion(const std::vector<Occluder>& occluders) {
  const auto start = std::chrono::steady_clock::now();
  // Read in place: a copy of every vertex's position and normal was the largest thing a
  // rebuild held.
  static_assert(offsetof(BatchVertex, position) == offsetof(AoPoint, position) &&
                    offsetof(BatchVertex, normal) == offsetof(AoPoint, normal),
                "a merged vertex starts as an occlusion point does");
  const AoPoints points(staticVertices_.data(), staticVertices_.size(), sizeof(BatchVertex));
  const std::vector<uint8_t>& ao = aoCache_.get(points, occluders, aoSource_);
  for (size_t i = 0; i < points.size(); ++i) staticVertices_[i].surface[1] = ao[i];
  aoMilliseconds_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void ScenePass::clearEmpty() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

glm::mat4 ScenePass::viewProjection(const Camera& camera, int width, int height) {
  const Object& camObj = camera.object();
  const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
  const float fov = clamp(camera.fieldOfView, 1.0f, 179.0f);
  const float nearClip = std::max(camera.nearClip, 0.001f);
  const float farClip = std::max(camera.farClip, nearClip * 2);
  return projectionMatrix(fov, aspect, nearClip, farClip) * viewMatrix(camObj.position(), camObj.rotation());
}

bool ScenePass::countVisible(const Camera& camera, int width, int height, TriangleCount& out, std::string& error) {
  const size_t staticTriangles = statics_.indexCount() / 3;
  const bool moving = !dynamicIndices_.empty();
  if (moving) dynamics_.upload(dynamicVertices_, dynamicIndices_, true);
  const bool ok = census_.count(
      viewProjection(camera, width, height), width, height, staticTriangles, [&] { statics_.drawAll(); },
      [&] {
        if (moving) dynamics_.draw();
      },
      out, error);
  glBindVertexArray(0);
  return ok;
}

int ScenePass::draw(const Camera& camera, int width, int height, const QualitySettings& quality) {
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const Object& camObj = camera.object();
  const Vec3 camPos = camObj.position();
  const Quat camRot = camObj.rotation();
  const float aspect = height > 0 ? float(width) / float(height) : 1.0f;
  const float fov = clamp(camera.fieldOfView, 1.0f, 179.0f);
  const float nearClip = std::max(camera.nearClip, 0.001f);
  const glm::mat4 viewProj = viewProjection(camera, width, height);
  const float tanY = std::tan(fov * kDegToRad * 0.5f);
  const glm::vec3 fwd = toGlm(camRot * Vec3::forward()), right = toGlm(camRot * Vec3::right()),
                  up = toGlm(camRot * Vec3::up());
  int draws = 0;
  const bool haveDynamics = !dynamicIndices_.empty();
  if (haveDynamics) dynamics_.upload(dynamicVertices_, dynamicIndices_, true);

  // 1. Sun shadows: the campus map when the statics or the sun changed, the near map always.
  glDisable(GL_BLEND);
  if (quality.shadowTaps == 0) shadows_.release();
  if (quality.shadowTaps > 0) {
    const uint64_t key = mix(mix(mix(builtSignature_, bitsOf(lightDir_.x)), bitsOf(lightDir_.y)), bitsOf(lightDir_.z));
    draws += shadows_.updateCampus(statics_, casterMin_, casterMax_, lightDir_, key);
    ViewVolume view{toGlm(camPos), fwd, right, up, tanY, aspect, nearClip};
    draws += shadows_.updateMoving(dynamics_, haveDynamics ? dynamicCasterIndices_ : 0, view);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  glViewport(0, 0, width, height);
  if (timer_) timer_->end(FramePass::Shadows);

  const SkyColors sky = SkyColors::fromClearColor(rgb(camera.clearColor));
  // Depth only: every pixel gets either geometry or the sky, which is drawn over all the rest.
  glClear(GL_DEPTH_BUFFER_BIT);

  // 2. Opaque geometry with its materials. Meshes wind counter-clockwise in our left-handed
  // space, which the Z-flipped view turns clockwise on screen.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);
  const float fogDensity = quality.fog ? kFogDensity : 0.0f;
  const glm::vec3 sunLinear = glm::pow(glm::max(lightColor_ / kDefaultSunColor.r, glm::vec3(0.0f)), glm::vec3(2.2f)) *
                              kSunTint * kSunStrength;
  const glm::vec3 skyReflection = glm::pow(glm::mix(sky.horizon, sky.zenith, 0.4f), glm::vec3(2.2f)) * 1.6f;
  const int variant = quality.shadowTaps > 0 ? 1 : 0;
  const GlProgram* litOrNull = litProgram(variant);
  if (!litOrNull) return draws;
  const GlProgram& lit = *litOrNull;
  lit.use();
  glUniformMatrix4fv(lit.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(lit.uniform("u_shadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadows_.campusMatrix()));
  glUniform1f(lit.uniform("u_normalOffset"), shadows_.normalOffset());
  // Exposure (scene light to the film curve's input) goes with the lights; the sky's
  // reflection on glass is a colour the surface takes on, lit like the surface.
  glUniform3fv(lit.uniform("u_toSun"), 1, glm::value_ptr(-lightDir_));
  glUniform3fv(lit.uniform("u_sunColor"), 1, glm::value_ptr(sunLinear * kExposure));
  glUniform3fv(lit.uniform("u_ambientLevel"), 1, glm::value_ptr((kSkyFill + kBounceFill) * (0.5f * kExposure)));
  glUniform3fv(lit.uniform("u_ambientSlope"), 1, glm::value_ptr((kSkyFill - kBounceFill) * (0.5f * kExposure)));
  glUniform3fv(lit.uniform("u_skyReflection"), 1, glm::value_ptr(skyReflection));
  glUniform3f(lit.uniform("u_cameraPos"), camPos.x, camPos.y, camPos.z);
  glUniform3fv(lit.uniform("u_fogColor"), 1, glm::value_ptr(sky.horizon));
  glUniform1f(lit.uniform("u_fogDensity"), fogDensity);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D_ARRAY, detailTexture_);
  shadows_.bind(1);
  draws += statics_.draw(viewProj, culling_);
  if (timer_) timer_->end(FramePass::Statics);
  draws += drawMoving(viewProj);
  if (timer_) timer_->end(FramePass::Moving);

  if (!signVertices_.empty() && signs_.atlas()) {
    sign_.use();
    glUniformMatrix4fv(sign_.uniform("u_viewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(sign_.uniform("u_lightDir"), 1, glm::value_ptr(lightDir_));
    glUniform3fv(sign_.uniform("u_lightColor"), 1, glm::value_ptr(lightColor_));
    glUniform3f(sign_.uniform("u_cameraPos"), camPos.x, camPos.y, camPos.z);
    glUniform3fv(sign_.uniform("u_fogColor"), 1, glm::value_ptr(sky.horizon));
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

  // 3. The sky, only where nothing was drawn.
  draws += sky_.draw({fwd, right * (tanY * aspect), up * tanY}, sky, -lightDir_, lightColor_, time_, quality.clouds);
  if (timer_) timer_->end(FramePass::SignsAndSky);

  // 4. Transparent: soft blobs under people where there are no shadow maps.
  if (quality.shadowTaps == 0 && !blobs_.empty()) {
    glEnable(GL_DEPTH_TEST);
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
  if (timer_) timer_->end(FramePass::Transparent);
  return draws;
}

}  // namespace eng::render
