#pragma once
// Game time. Scaled time advances by frame time x time scale; real time ignores the scale.
#include <chrono>
#include <cstdint>

namespace eng {

/// Source of real time: the wall clock when windowed, a virtual clock headless.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since some fixed start.
  virtual double now() = 0;
  /// Called once per frame before now() is read; a virtual clock advances here.
  virtual void tick() {}
};

class WallClock final : public Clock {
 public:
  double now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// Advances one frame (1/60 s by default) per tick, without sleeping.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}
  double now() override { return now_; }
  void tick() override { now_ += frame_; }
  void setFrameSeconds(double s) { frame_ = s; }
  /// Moves time on by `s` without a frame (tests).
  void advance(double s) { now_ += s; }

 private:
  double frame_;
  double now_ = 0;
};

struct Time {
  /// Scaled seconds since start.
  double time = 0;
  /// Real seconds since start.
  double realtimeSinceStartup = 0;
  /// Scaled seconds of the current frame (of the current step inside physics steps).
  float deltaTime = 0;
  /// Real seconds of the current frame.
  float unscaledDeltaTime = 0;
  /// Physics step, seconds (0.02 typical; shorter costs CPU, longer makes triggers miss fast movers).
  float fixedDeltaTime = 0.02f;
  /// Scaled time of the physics steps so far.
  double fixedTime = 0;
  int64_t frameCount = 0;
  /// Longest real frame that counts, seconds; a stall beyond it does not make time jump.
  float maximumDeltaTime = 1.0f / 3.0f;
  bool inFixedStep = false;

  float timeScale() const { return timeScale_; }

 private:
  friend class Engine;
  float timeScale_ = 1.0f;
};

}  // namespace eng
