#pragma once
// Sun shadows in one depth map seen from the sun over the whole campus, so the lit shader
// reads one map per pixel. A clean copy holds the static geometry alone and is drawn again
// only when that geometry or the sun changes; each frame, the part of the map round the
// first metres of the view is restored from it and the moving things (people, the car,
// props) are drawn into that part. Internal to engine/render.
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

/// The camera's view, as much as the moving things' part of the map needs to cover it.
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

  /// Draws the casters of `statics` into the static map, fitted to the box [boundsMin,
  /// boundsMax], when `key` (the static set and the sun) differs from the last drawn one, and
  /// copies it whole into the one the lit shader reads. Draw calls made.
  int updateCampus(StaticChunks& statics, glm::vec3 boundsMin, glm::vec3 boundsMax, glm::vec3 lightDir,
                   uint64_t key);
  /// Draws `moving` into the part of the map round the first metres of `view`, after
  /// restoring last frame's part from the static copy. Draw calls made. Only the first
  /// `casterIndices` indices of the batch cast shadows.
  int updateMoving(const MeshBatch& moving, size_t casterIndices, const ViewVolume& view);
  /// Binds the map the lit shader reads to texture unit `unit`.
  void bind(int unit) const;

  /// World to map coordinates ([0, 1] on all axes inside the map).
  const glm::mat4& campusMatrix() const { return campusMatrix_; }
  /// Size of one texel of the map, metres.
  float campusTexel() const { return campusTexel_; }
  /// How far a receiving point moves along its normal before it is looked up, metres.
  float normalOffset() const { return 1.5f * campusTexel_; }
  static constexpr int kCampusSize = 2048;
  /// Times the campus map was drawn since start.
  int campusDraws() const { return campusDraws_; }

 private:
  struct Map {
    GLuint fbo = 0, depth = 0;
  };
  /// Texels of the map, [x0, x1) by [y0, y1).
  struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };
  bool makeMap(Map& map, int size);
  /// Makes the program and both maps when they are missing; false (with error_) when the
  /// driver refuses them.
  bool ensureMaps();
  void begin(const Map& map, int size) const;
  /// Runs `drawCasters` (which returns its draw calls) with the depth program set up, into
  /// `area` of the bound map (never its edge).
  int drawInto(const glm::mat4& lightViewProj, Rect area, const std::function<int()>& drawCasters) const;
  /// Copies `area` of the static map into the one the lit shader reads.
  void restore(Rect area) const;

  GlProgram depth_;
  // static_: the static geometry alone; live_: that and this frame's moving things.
  Map static_, live_;
  glm::mat4 campusMatrix_{0.0f}, campusViewProj_{1.0f};
  float campusTexel_ = 1;
  uint64_t campusKey_ = ~0ull;
  Rect dirty_;
  int campusDraws_ = 0;
  bool failed_ = false;
  std::string error_;
};

}  // namespace eng::render
