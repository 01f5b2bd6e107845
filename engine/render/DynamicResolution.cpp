#include "engine/render/DynamicResolution.h"

#include <algorithm>

namespace eng::render {

float DynamicResolution::frame(double seconds) {
  // A frame after a stall (loading, a dialog's first frame) says nothing about drawing.
  seconds = std::min(seconds, target_ * 4);
  average_ = average_ <= 0 ? seconds : average_ + (seconds - average_) * 0.1;
  if (++sinceChange_ < kSettleFrames) return scale_;
  sinceChange_ = 0;
  const bool slow = average_ > target_ * 1.08;
  if (slow && scale_ > kLowest + 1e-4f) {
    scale_ = std::max(kLowest, scale_ - kStep);
    return scale_;
  }
  slowAtLowest_ = slow && scale_ <= kLowest + 1e-4f ? slowAtLowest_ + 1 : 0;
  // Drawing costs about what its pixels do: up a step only when the larger picture would
  // still come in under the target, so the scale does not swing between two steps.
  const float up = std::min(kHighest, scale_ + kStep);
  const double grown = double(up / scale_) * double(up / scale_);
  if (!slow && up > scale_ && average_ * grown < target_ * 0.95) scale_ = up;
  return scale_;
}

void DynamicResolution::reset() {
  average_ = 0;
  scale_ = kHighest;
  sinceChange_ = slowAtLowest_ = 0;
}

}  // namespace eng::render
