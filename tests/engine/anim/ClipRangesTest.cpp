// Clip files with numbers past what a pose can hold: each is held to its range with a warning
// naming its place, and every pose sampled from what is kept has finite, unit rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/Clip.h"

using namespace eng;
using namespace eng::anim;

namespace {

TEST(ClipRangesTest, OutOfRangeNumbersAreClampedAtTheirPlaceAndPosesStayFinite) {
  const struct {
    const char* what;
    const char* json;
    const char* warned;
  } cases[] = {
      // The hostile fixture: a key angle beyond float range gave NaN rotations.
      {"an angle past float range", R"({"clips":[{"name":"idle","length":4,"loop":true,"keys":[{"t":0,"bones":{"Hips":[1e39,0,0]}},{"t":0.5,"bones":{"Hips":[0,0,0]}}]}]})",
       "clips: idle.keys[0].Hips[0]: 1e+39 is outside -360..360"},
      {"a length of years", R"({"clips":[{"name":"slow","length":1e12,"keys":[{"t":0,"bones":{"Hips":[10,0,0]}},{"t":0.5,"bones":{"Hips":[0,0,0]}}]}]})",
       "clips: slow.length: 1e+12 is outside 0.05..60"},
      {"a root move past the person", R"({"clips":[{"name":"hop","length":1,"keys":[{"t":0,"root":[0,-1e38,0]},{"t":0.5,"root":[0,0,0]}]}]})",
       "clips: hop.keys[0].root[1]: -1e+38 is outside -1..1"},
      {"a key time past float range", R"({"clips":[{"name":"late","length":1,"keys":[{"t":1e300,"bones":{"Hips":[10,0,0]}},{"t":0,"bones":{"Hips":[0,0,0]}}]}]})",
       "late: a key outside the clip's length is skipped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> warnings;
    std::string error;
    auto lib = ClipLibrary::parse(c.json, warnings, error);
    ASSERT_TRUE(lib) << error;
    ASSERT_EQ(lib->size(), 1u);
    bool named = false;
    for (const std::string& w : warnings) named = named || w.find(c.warned) != std::string::npos;
    EXPECT_TRUE(named) << (warnings.empty() ? "no warning" : warnings.front());
    const Clip& clip = lib->clips().front();
    EXPECT_GE(clip.length, 0.05f);
    EXPECT_LE(clip.length, 60);
    Pose pose;
    for (float at : {0.0f, 0.1f, 0.3f, 0.77f}) {
      pose.reset(kHumanBoneCount);
      sampleClip(clip, at * clip.length, 1.7f, pose);
      for (const Quat& q : pose.local)
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-3) << "at " << at;
      EXPECT_TRUE(std::isfinite(pose.rootOffset.y));
      EXPECT_LE(std::fabs(pose.rootOffset.y), 2 * 1.7f);
    }
  }
}

}  // namespace
