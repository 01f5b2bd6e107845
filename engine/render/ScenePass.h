#pragma once
// The 3D view: collects what the scene shows this frame (meshes, characters, signs,
// the light, the cameras) and draws it from one camera, pass by pass: sun shadow maps,
// opaque geometry with its materials (merged statics with baked ambient occlusion, moving
// shapes merged per frame, sign lettering), the sky where nothing covers it, then the
// transparent blob shadows of low quality. Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/AmbientOcclusion.h"
#include "engine/render/GlProgram.h"
#include "engine/render/CharacterDrawer.h"
#include "engine/render/MeshBatch.h"
#include "engine/render/PassTimer.h"
#include "engine/render/ShadowPass.h"
#include "engine/render/SignCache.h"
#include "engine/render/SkyPass.h"
#include "engine/render/StaticChunks.h"
#include "engine/render/TriangleCensus.h"

namespace eng {
class Engine;
class Camera;
class MeshRenderer;
class Object;
}  // namespace eng

namespace eng::render {

class Font;

/// What a quality level switches on.
struct QualitySettings {
  /// Fraction of the screen resolution the 3D view renders at (upscaled after).
  float resolutionScale = 1;
  /// Sun shadow maps, soft-edged with this many filtered taps (0: blob shadows under people).
  int shadowTaps = 2;
  bool fog = true;
  bool clouds = true;
  /// Edge smoothing of the finished 3D view.
  bool antialias = true;
  static QualitySettings forLevel(int level);
};

class ScenePass {
 public:
  explicit ScenePass(const Font& font) : signs_(font) {}
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  [[nodiscard]] bool init(std::string& error);
  /// Walks the active objects; call once per frame before draw().
  void collect(Engine& engine);
  /// The camera that shows: highest depth, the main camera winning ties; null without cameras.
  Camera* visibleCamera() const { return visibleCamera_; }
  /// Draws the collected scene through `camera` into the bound framebuffer of the given size.
  /// Returns the number of draw calls.
  int draw(const Camera& camera, int width, int height, const QualitySettings& quality);
  /// Counts the static and moving triangles of the collected scene that show through
  /// `camera` at this size (for benchmarks: it stalls the GPU). False with `error` when the
  /// driver cannot count.
  bool countVisible(const Camera& camera, int width, int height, TriangleCount& out, std::string& error);
  /// Moving triangles the last frame drew.
  size_t movingTrianglesDrawn() const { return movingTrianglesDrawn_; }
  /// Draws nothing but a cleared black frame (no camera).
  static void clearEmpty();
  void release();

  size_t staticVertexCount() const { return statics_.vertexCount(); }
  size_t staticChunkCount() const { return statics_.chunkCount(); }
  /// Static chunks drawn in the last frame's view.
  size_t staticChunksDrawn() const { return statics_.chunksDrawn(); }
  size_t staticChunksHidden() const { return statics_.chunksHidden(); }
  size_t staticTrianglesDrawn() const { return statics_.indicesDrawn() / 3; }
  /// Off draws every static chunk whether in view (and not hidden) or not, to compare pictures.
  void setCulling(bool on) { culling_ = on; }
  /// Where draw() books each of its passes' time; null for none.
  void setTimer(PassTimer* timer) { timer_ = timer; }
  int staticRebuilds() const { return staticRebuilds_; }
  /// Moving meshes, body parts and sign plates drawn in the last frame.
  size_t instanceCount() const { return instanceTotal_; }
  size_t cachedSignCount() const { return signs_.size(); }
  /// Where the ambient occlusion of the last static rebuild came from, and what it cost.
  AoSource aoSource() const { return aoSource_; }
  double aoMilliseconds() const { return aoMilliseconds_; }
  /// The whole last static rebuild (merge, occlusion, coarsening, chunks, upload).
  double staticBuildMilliseconds() const { return buildMilliseconds_; }
  int shadowCampusDraws() const { return shadows_.campusDraws(); }
  /// A shader or map that could not be made since the last call (drawn without it), or empty.
  std::string takeError();

 private:
  int meshIdFor(MeshShape shape, float shapeParameter);
  const IndexedMesh& mesh(int id);
  void addInstance(MeshShape shape, const glm::mat4& model, Color color, float shapeParameter, Material material,
                   bool castsShadow);
  void collectObject(Object& obj, Engine& engine);
  /// Files the shape just appended to the moving geometry (from these vertex and index
  /// counts on) as one piece, with its bounds.
  void notePiece(bool caster, size_t firstVertex, size_t firstIndex);
  /// Draws the moving pieces that may be seen. Draw calls made.
  int drawMoving(const glm::mat4& viewProj);
  void rebuildStatics();
  static glm::mat4 viewProjection(const Camera& camera, int width, int height);
  void bakeOcclusion(const std::vector<Occluder>& occluders);
  static uint64_t staticHash(const MeshRenderer& renderer);
  /// Writes the broad colour noise under each vertex into its spare surface bytes, so the
  /// vertex stage reads no texture.
  void paintBroadNoise(BatchVertex* vertices, size_t count) const;

  /// The lit program without sun shadows and with them (a program each, so no pixel runs
  /// shadow code it does not use).
  static constexpr int kLitVariants = 2;
  static constexpr int kVariantTaps[kLitVariants] = {0, 1};
  /// The lit program of `variant`, compiled when a quality first needs it; the others are
  /// freed, since a player keeps one quality. Null when it does not compile.
  const GlProgram* litProgram(int variant);
  GlProgram lit_[kLitVariants], blob_, sign_, glow_;
  bool litFailed_[kLitVariants] = {};
  std::string error_;
  GLuint blobVao_ = 0, blobVbo_ = 0, signVao_ = 0, signVbo_ = 0, detailTexture_ = 0;
  std::vector<uint8_t> noiseTexels_;
  std::vector<std::unique_ptr<IndexedMesh>> meshes_;  // by mesh id, built on first use

  // Collected each frame; kept as members so their storage is reused.
  std::vector<BatchVertex> dynamicVertices_, quietVertices_;  // quiet: cast no shadow, appended last
  std::vector<uint32_t> dynamicIndices_, quietIndices_;
  size_t dynamicCasterIndices_ = 0, staticCasterIndices_ = 0;
  struct MovingPiece {
    glm::vec3 min, max;
    uint32_t firstIndex, indexCount, lowVertex, highVertex;
  };
  // The moving geometry's pieces in index order (casters, then the quiet ones once merged).
  std::vector<MovingPiece> movingPieces_, quietPieces_;
  bool culling_ = true;
  PassTimer* timer_ = nullptr;
  struct BlobVertex {
    float x, y, z, u, v;
  };
  std::vector<BlobVertex> blobs_;
  // Unlit see-through meshes, drawn after everything opaque.
  std::vector<BatchVertex> glowVertices_;
  std::vector<uint32_t> glowIndices_;
  struct SignVertex {
    float x, y, z, u, v, nx, ny, nz;
    uint8_t ink[4], plate[4];  // the letters' and the plate's colours, sRGB
  };
  std::vector<SignVertex> signVertices_;
  std::vector<Camera*> cameras_;
  std::vector<const MeshRenderer*> staticRenderers_;
  std::vector<BatchVertex> staticVertices_;
  std::vector<uint32_t> staticIndices_;
  glm::vec3 casterMin_{0.0f}, casterMax_{0.0f};
  uint64_t staticSignature_ = 0, builtSignature_ = ~0ull;
  AoCache aoCache_;
  AoSource aoSource_ = AoSource::Baked;
  double aoMilliseconds_ = 0, buildMilliseconds_ = 0;
  int staticRebuilds_ = 0;
  size_t instanceTotal_ = 0, movingTrianglesDrawn_ = 0;
  Camera* visibleCamera_ = nullptr;
  Vec3 lastCameraPosition_;
  bool haveLight_ = false;
  glm::vec3 lightDir_{0, -1, 0}, lightColor_{1, 1, 1};
  double time_ = 0;
  int64_t frame_ = 0;

  StaticChunks statics_;
  MeshBatch dynamics_, glows_;
  SignCache signs_;
  ShadowPass shadows_;
  SkyPass sky_;
  CharacterDrawer characters_;
  TriangleCensus census_;
};

}  // namespace eng::render
