#pragma once
// An off-screen colour + depth framebuffer. The renderer draws each frame into one,
// so screenshots read the finished frame whenever they are taken. Internal.
#include <epoxy/gl.h>

namespace eng::render {

class FrameTarget {
 public:
  ~FrameTarget();
  FrameTarget(const FrameTarget&) = delete;
  FrameTarget& operator=(const FrameTarget&) = delete;

  /// With `sampled` the colour is a texture that a later pass can read (colorTexture()).
  explicit FrameTarget(bool sampled = false) : sampled_(sampled) {}
  /// (Re)creates the buffers when the size changed; false when the driver refuses it.
  bool ensureSize(int width, int height);
  GLuint colorTexture() const { return sampled_ ? color_ : 0; }
  void bind() const;
  GLuint framebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void release();

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  bool sampled_ = false;
};

}  // namespace eng::render
