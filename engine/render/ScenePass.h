#pragma once
// The 3D view: collects what the scene shows this frame (meshes, characters, signs,
// the light, the cameras) and draws it from one camera: sky, merged static geometry,
// moving shapes merged per frame, sign lettering, blob shadows. Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"
#include "engine/render/CharacterDrawer.h"
#include "engine/render/SignCache.h"
#include "engine/render/MeshBatch.h"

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
  bool shadows = true;
  bool fog = true;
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
  /// Draws nothing but a cleared black frame (no camera).
  static void clearEmpty();
  void release();

  size_t staticVertexCount() const { return statics_.vertexCount(); }
  int staticRebuilds() const { return staticRebuilds_; }
  /// Moving meshes, body parts and sign plates drawn in the last frame.
  size_t instanceCount() const { return instanceTotal_; }
  size_t cachedSignCount() const { return signs_.size(); }

 private:
  int meshIdFor(MeshShape shape, float shapeParameter);
  const IndexedMesh& mesh(int id);
  void addInstance(MeshShape shape, const glm::mat4& model, Color color, float shapeParameter);
  void collectObject(Object& obj, Engine& engine);
  void rebuildStatics();
  static uint64_t staticHash(const MeshRenderer& renderer);

  GlProgram lit_, sky_, blob_, sign_, glow_;
  GLuint skyVao_ = 0, blobVao_ = 0, blobVbo_ = 0, signVao_ = 0, signVbo_ = 0;
  std::vector<std::unique_ptr<IndexedMesh>> meshes_;  // by mesh id, built on first use

  // Collected each frame; kept as members so their storage is reused.
  std::vector<BatchVertex> dynamicVertices_;
  std::vector<uint32_t> dynamicIndices_;
  struct BlobVertex {
    float x, y, z, u, v;
  };
  std::vector<BlobVertex> blobs_;
  // Unlit see-through meshes, drawn after everything opaque.
  std::vector<BatchVertex> glowVertices_;
  std::vector<uint32_t> glowIndices_;
  struct SignVertex {
    float x, y, z, u, v, nx, ny, nz;
  };
  std::vector<SignVertex> signVertices_;
  std::vector<Camera*> cameras_;
  std::vector<const MeshRenderer*> staticRenderers_;
  std::vector<BatchVertex> staticVertices_;
  std::vector<uint32_t> staticIndices_;
  uint64_t staticSignature_ = 0, builtSignature_ = ~0ull;
  int staticRebuilds_ = 0;
  size_t instanceTotal_ = 0;
  Camera* visibleCamera_ = nullptr;
  Vec3 lastCameraPosition_;
  bool haveLight_ = false;
  glm::vec3 lightDir_{0, -1, 0}, lightColor_{1, 1, 1};
  double time_ = 0;
  int64_t frame_ = 0;

  MeshBatch statics_, dynamics_, glows_;
  SignCache signs_;
  CharacterDrawer characters_;
};

}  // namespace eng::render
