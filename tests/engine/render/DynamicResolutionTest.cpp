#include "engine/render/DynamicResolution.h"

#include <gtest/gtest.h>

#include <cmath>

using eng::render::DynamicResolution;

namespace {

/// A frame whose cost is a fixed part plus a part that grows with the pixels drawn.
double frameSeconds(float scale, double fixed, double fullPixels) { return fixed + fullPixels * scale * scale; }

}  // namespace

// Driven by a machine whose frames cost what their pixels do: the scale settles at the
// largest step that holds the target, and stays there; only a machine too slow even at the
// lowest scale is reported as needing fewer features.
TEST(DynamicResolution, SettlesAtTheLargestScaleThatHoldsTheTarget) {
  const double target = 1.0 / 40;
  struct Case {
    const char* what;
    double fixed, fullPixels;
    float settled;
    bool notEnough;
  } cases[] = {
      {"fast: full scale", 0.004, 0.012, 1.0f, false},
      {"a little slow: one step down", 0.004, 0.024, 0.9f, false},
      {"slow: well down", 0.004, 0.045, 0.7f, false},
      {"too slow even at the lowest", 0.020, 0.030, 0.6f, true},
  };
  for (const Case& c : cases) {
    DynamicResolution d(target);
    float scale = d.scale();
    for (int i = 0; i < 2000; ++i) scale = d.frame(frameSeconds(scale, c.fixed, c.fullPixels));
    EXPECT_NEAR(scale, c.settled, 1e-4f) << c.what;
    EXPECT_EQ(d.lowestIsNotEnough(), c.notEnough) << c.what;
    // Settled means settled: no swinging between two steps.
    for (int i = 0; i < 400; ++i) EXPECT_NEAR(d.frame(frameSeconds(scale, c.fixed, c.fullPixels)), scale, 1e-4f) << c.what;
  }
}

// A single long frame (a stall while loading) does not cost resolution; a machine that
// speeds up again gets its full picture back.
TEST(DynamicResolution, IgnoresAStallAndComesBackUp) {
  DynamicResolution d(1.0 / 40);
  for (int i = 0; i < 200; ++i) d.frame(0.010);
  d.frame(2.0);
  for (int i = 0; i < 19; ++i) d.frame(0.010);
  EXPECT_EQ(d.scale(), 1.0f);
  float scale = 1.0f;
  for (int i = 0; i < 1000; ++i) scale = d.frame(frameSeconds(scale, 0.01, 0.04));
  EXPECT_LT(scale, 0.85f);
  for (int i = 0; i < 1000; ++i) scale = d.frame(frameSeconds(scale, 0.004, 0.012));
  EXPECT_EQ(scale, 1.0f);
}
