#pragma once
// Where a frame's time goes on the GPU, pass by pass, for benchmarks. A software rasteriser
// runs a pass long after its draw calls return, and overlaps it with the next, so the timer
// waits for the GPU at every boundary: each pass then owns exactly the time it took. That
// waiting makes the frame slower, so it is off unless a benchmark asks for it.
// Internal to engine/render.
#include <array>
#include <chrono>

namespace eng::render {

/// The passes of a frame, in the order they run.
enum class FramePass { Shadows, Statics, Moving, SignsAndSky, Transparent, Post, Interface, Count };

class PassTimer {
 public:
  static constexpr int kPasses = int(FramePass::Count);
  using Times = std::array<double, kPasses>;

  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  /// Waits for the GPU, then starts a frame with every pass at zero.
  void beginFrame();
  /// Waits for the GPU and books the time since the last boundary to `pass`.
  void end(FramePass pass);
  /// Milliseconds per pass of the last frame timed (zeros while disabled).
  const Times& last() const { return last_; }

 private:
  bool enabled_ = false;
  std::chrono::steady_clock::time_point mark_{};
  Times last_{};
};

/// Short names of the passes, for benchmark tables (at most 9 letters).
const char* passName(FramePass pass);

}  // namespace eng::render
