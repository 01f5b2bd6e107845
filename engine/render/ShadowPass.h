#pragma once
// Sun shadows: two depth maps seen from the sun. The campus map holds the static geometry
// over the whole campus and is drawn again only when that geometry or the sun changes; the
// near map holds the moving things (people, the car, props) in the part of the view close
// to the camera, drawn every frame and fitted to the view. The lit shader takes the darker
// of the two. Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"

namespace eng::render {

class MeshBatch;
class StaticChunks;

/// The camera's view, as much as the near map needs to cover it.
struct ViewVolume {
  glm::vec3 position, forward, right, up;
  float tanHalfFovY = 0.6f, aspect = 1.7f, nearClip = 0.1f;
};

class ShadowPass {
 public:
  ShadowPass() = default;
  ~ShadowPass() { release(); }
  ShadowPass(const ShadowPass&) = delete;
  ShadowPass& operator=(const ShadowPass&) = delete;

  /// Nothing is made here: the maps and their program come with the first update, so a
  /// splash or a quality without sun shadows holds none of them.
  [[nodiscard]] bool init(std::string& error);
  /// Frees the maps and their program (a quality without sun shadows); the next update makes
  /// them again and redraws the campus map.
  void release();
  /// Why the maps could not be made, once; empty when they could.
  std::string takeError() { return std::exchange(error_, {}); }

  /// Draws the casters of `statics` into the campus map, fitted to the box [boundsMin,
  /// boundsMax], when `key` (the static set and the sun) differs from the last drawn one.
  /// Draw calls made.
  int updateCampus(StaticChunks& statics, glm::vec3 boundsMin, glm::vec3 boundsMax, glm::vec3 lightDir,
                   uint64_t key);
  /// Draws `moving` into the near map fitted to the first metres of `view`. Draw calls made.
  /// Only the first `casterIndices` indices of the batch cast shadows.
  int updateNear(const MeshBatch& moving, size_t casterIndices, const ViewVolume& view, glm::vec3 lightDir);
  /// Binds the maps to texture units `campusUnit` and `nearUnit`.
  void bind(int campusUnit, int nearUnit) const;

  /// World to map coordinates ([0, 1] on all axes inside the map).
  const glm::mat4& campusMatrix() const { return campusMatrix_; }
  const glm::mat4& nearMatrix() const { return nearMatrix_; }
  /// Size of one texel of each map, metres.
  float campusTexel() const { return campusTexel_; }
  float nearTexel() const { return nearTexel_; }
  /// How far a receiving point moves along its normal before it is looked up, metres: one
  /// distance for both maps, as the shader finds the near point from the campus one. The
  /// campus map's, which keeps the static shadows exactly where they were; the near map's
  /// texels are of a similar size, and the casters in it are round.
  float normalOffset() const { return 1.5f * campusTexel_; }
  /// The near map's coordinates as a scale and offset of the campus map's: both look along
  /// the sun with the same rotation. Without a near map (or a campus map) every point
  /// lands outside it.
  struct NearLink {
    glm::vec3 scale{0.0f}, offset{-1.0f};
  };
  NearLink nearFromCampus() const;
  static constexpr int kCampusSize = 2048, kNearSize = 512;
  /// Times the campus map was drawn since start.
  int campusDraws() const { return campusDraws_; }

 private:
  struct Map {
    GLuint fbo = 0, depth = 0;
  };
  bool makeMap(Map& map, int size);
  /// Makes the program and both maps when they are missing; false (with error_) when the
  /// driver refuses them.
  bool ensureMaps();
  void begin(const Map& map, int size) const;
  /// Runs `drawCasters` (which returns its draw calls) with the depth program set up, into
  /// all of a `size` map but its edge.
  int drawInto(const glm::mat4& lightViewProj, int size, const std::function<int()>& drawCasters) const;

  GlProgram depth_;
  Map campus_, near_;
  glm::mat4 campusMatrix_{0.0f}, nearMatrix_{0.0f};
  float campusTexel_ = 1, nearTexel_ = 1;
  uint64_t campusKey_ = ~0ull;
  bool nearLive_ = false;
  int campusDraws_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace eng::render
