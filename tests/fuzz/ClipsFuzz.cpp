// Animation clip files as a damaged install may hand them over: reading one must never crash,
// and every clip it keeps must pose a skeleton with finite, unit rotations at any time.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Clip.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}
void inside(float v, float limit) { require(std::isfinite(v) && v >= -limit && v <= limit); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace eng::anim;
  std::vector<std::string> warnings;
  std::string error;
  std::optional<ClipLibrary> lib =
      ClipLibrary::parse(std::string_view(reinterpret_cast<const char*>(data), size), warnings, error);
  if (!lib) {
    require(!error.empty());
    return 0;
  }
  Pose pose;
  for (const Clip& clip : lib->clips()) {
    require(clip.length >= 0.05f && clip.length <= 60);
    require(std::isfinite(lib->footSpeed(clip)));
    for (const Track& t : clip.tracks) {
      require(t.times.size() == t.angles.size());
      for (float time : t.times) require(time >= 0 && time <= clip.length + 1e-3f);
      for (const eng::Vec3& a : t.angles) inside(a.x, 360), inside(a.y, 360), inside(a.z, 360);
    }
    for (const eng::Vec3& r : clip.rootOffsets) inside(r.x, 1), inside(r.y, 1), inside(r.z, 1);
    for (float at : {-0.3f, 0.0f, 0.37f * clip.length, clip.length, 7.5f * clip.length}) {
      pose.reset(kHumanBoneCount);
      sampleClip(clip, at, 1, pose);
      for (const eng::Quat& q : pose.local) {
        const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        require(std::isfinite(n) && std::fabs(n - 1) < 1e-3f);
      }
      inside(pose.rootOffset.x, 2), inside(pose.rootOffset.y, 2), inside(pose.rootOffset.z, 2);
    }
  }
  return 0;
}
