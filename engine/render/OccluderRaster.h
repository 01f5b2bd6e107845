#pragma once
// A small depth buffer on the CPU holding the nearest solid wall faces in view, for skipping
// static chunks that lie wholly behind them (the rooms of a building seen from outside).
//
// A pixel counts as covered when a face covers its centre, as the GPU decides, so walls
// built of several boxes side by side cover without seams; it keeps the farthest depth that
// face has across the pixel. A box is hidden only when every pixel its bounds reach is
// covered by something strictly nearer than the box's nearest corner. Openings narrower than
// one of its pixels (a few screen pixels) count as closed: what they show is specks.
// Depth is kept as 1 / w (view distance), which is affine across a flat face on screen.
// Internal to engine/render.
#include <vector>

#include <glm/glm.hpp>

namespace eng::render {

/// One solid face of a static shape: a parallelogram (centre plus two half edges), opaque
/// from the side its normal points to.
struct OccluderFace {
  glm::vec3 centre{0.0f}, halfU{0.0f}, halfV{0.0f}, normal{0.0f};
};

class OccluderRaster {
 public:
  /// Coarse on purpose: it is drawn on the calling thread every frame, and what it hides is
  /// clusters a metre or more across, so a pixel of a few screen pixels loses little.
  static constexpr int kWidth = 384, kHeight = 216;

  /// Starts a frame: nothing covered.
  void begin(const glm::mat4& viewProj, glm::vec3 cameraPosition);
  /// Adds a face when the camera sees its front: faces seen from behind are not drawn by the
  /// GPU either (back faces are culled), so they must hide nothing.
  void addFace(const OccluderFace& face);
  /// True when the box lies wholly behind covered pixels (or wholly off the screen).
  bool hides(glm::vec3 min, glm::vec3 max) const;
  /// Faces drawn since begin().
  int facesDrawn() const { return facesDrawn_; }

 private:
  void fillPolygon(const glm::vec4* clip, int count);
  void buildLevels() const;

  glm::mat4 viewProj_{1.0f};
  glm::vec3 camera_{0.0f};
  std::vector<float> depth_ = std::vector<float>(size_t(kWidth) * kHeight, 0.0f);  // 1 / w; 0 is open
  int facesDrawn_ = 0;
  // Coarser copies (each half the size of the one before), made when first needed.
  static constexpr int kLevels = 4;
  mutable std::vector<float> levels_[kLevels];
  mutable bool levelsBuilt_ = false;
};

/// The six faces of the box with centre `c` and half edges `a`, `b`, `d` (mutually
/// perpendicular), appended to `out`.
void appendBoxFaces(glm::vec3 c, glm::vec3 a, glm::vec3 b, glm::vec3 d, std::vector<OccluderFace>& out);

}  // namespace eng::render
