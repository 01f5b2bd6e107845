/*
 * Fits canvas units to the screen by blending the width and height ratios.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

namespace eng {

float Canvas::scaleFactor(int w, int h) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  // Averaging logarithms keeps opposite ratios balanced: 2 and 0.5 blend to 1 at 0.5.
  float lw = std::log2(float(w) / referenceResolution.x), lh = std::log2(float(h) / referenceResolution.y);
  return std::exp2(lerp(lw, lh, clamp01(matchWidthOrHeight)));
}

CanvasRect Canvas::rect() const {
  float sf = scaleFactor(screenWidth, screenHeight);
  return {0, 0, float(screenWidth) / sf, float(screenHeight) / sf};
}

}  // namespace eng
