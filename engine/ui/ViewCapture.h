#pragma once
// Pictures of the scene taken off-screen, for what the interface shows of the
// world (level thumbnails). The renderer offers itself while it exists; without
// one (headless runs) there is none and callers draw a stand-in.
#include "engine/core/Texture.h"

namespace eng {

class Camera;

class ViewCapture {
 public:
  virtual ~ViewCapture() = default;
  /// Renders what `camera` sees into `out` (RGBA, top row first) at `width` x `height`, at the
  /// running quality; false when it cannot.
  virtual bool captureView(const Camera& camera, int width, int height, Texture& out) = 0;

  /// The capture of the running renderer, or nullptr.
  static ViewCapture* active() { return active_; }
  static void setActive(ViewCapture* capture) { active_ = capture; }

 private:
  static inline ViewCapture* active_ = nullptr;
};

}  // namespace eng
