#pragma once
// The one texture behind every material's pattern: tiling noise made at start, so
// materials need no picture files. Channels: r broad value noise, g and b the slope of a
// fine noise (0.5 flat) for relief, a a second broad noise independent of r. Internal.
#include <cstdint>
#include <vector>

namespace eng::render {

inline constexpr int kNoiseSize = 256;

/// kNoiseSize x kNoiseSize RGBA8 texels that tile seamlessly, the same on every run.
std::vector<uint8_t> makeNoiseTexels();

}  // namespace eng::render
