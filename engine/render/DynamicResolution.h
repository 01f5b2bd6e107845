#pragma once
// Holds the frame time by the 3D view's resolution before anything else: the scale the view
// is drawn at goes down a step while frames take longer than the target, and up a step when
// the larger picture would still fit, between kLowest and kHighest of the quality level's
// own resolution. Fed one frame's time at a time, so any clock can drive it. Internal to
// engine/render; the renderer reports the scale in use and whether even the lowest is too
// slow through the application (see Application::renderScale).
namespace eng::render {

class DynamicResolution {
 public:
  static constexpr float kLowest = 0.6f, kHighest = 1.0f, kStep = 0.1f;
  /// Frames between two changes: long enough for the new size to show in the average.
  static constexpr int kSettleFrames = 20;

  explicit DynamicResolution(double targetSeconds = 1.0 / 40) : target_(targetSeconds) {}

  /// One frame that took `seconds` from the one before; returns the scale for the next.
  float frame(double seconds);
  float scale() const { return scale_; }
  /// True once frames have stayed slower than the target at the lowest scale for a while:
  /// only then is there anything to gain from drawing fewer features.
  bool lowestIsNotEnough() const { return slowAtLowest_ >= kSlowChecks; }
  /// Starts again at full scale (a new quality level, a new scene).
  void reset();

 private:
  /// Checks in a row at the lowest scale, over the target, before it is not enough.
  static constexpr int kSlowChecks = 3;
  double target_;
  double average_ = 0;
  float scale_ = kHighest;
  int sinceChange_ = 0, slowAtLowest_ = 0;
};

}  // namespace eng::render
