/*
 * Splits a frame into back-to-back spans: beginFrame() sets the first mark, and each end() charges
 * the time since that mark to its pass, then moves the mark on.
 */
#include "engine/render/PassTimer.h"

#include <epoxy/gl.h>

namespace eng::render {

void PassTimer::beginFrame() {
  if (!enabled_) return;
  glFinish();
  last_.fill(0);
  mark_ = std::chrono::steady_clock::now();
}

void PassTimer::end(FramePass pass) {
  if (!enabled_) return;
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  // Adds rather than assigns, so a pass ended twice in one frame keeps both spans.
  last_[size_t(pass)] += std::chrono::duration<double, std::milli>(now - mark_).count();
  mark_ = now;
}

const char* passName(FramePass pass) {
  switch (pass) {
    case FramePass::Shadows: return "shadows";
    case FramePass::Statics: return "statics";
    case FramePass::Moving: return "moving";
    case FramePass::SignsAndSky: return "signs+sky";
    case FramePass::Transparent: return "blob+glow";
    case FramePass::Post: return "post";
    case FramePass::Interface: return "interface";
    case FramePass::Count: break;
  }
  return "?";
}

}  // namespace eng::render
