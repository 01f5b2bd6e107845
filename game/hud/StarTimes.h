#pragma once
// The per-level star times of assets/campus.json: how fast a level must be
// finished for three and for two stars.
#include <string>
#include <string_view>
#include <vector>

#include "game/core/LevelRecords.h"

namespace game::hud {

/// Reads "starTimes" from campus JSON text: an array with one [threeStars, twoStars] pair of
/// seconds per level, index = level. A pair that is not two positive numbers, or whose two-star
/// time is below its three-star time, is reported in `warnings` and left at the default.
std::vector<StarThresholds> parseStarTimes(std::string_view campusJson, std::vector<std::string>& warnings);

/// The star times of `levelIndex` from the game's campus file (read once per run). A level
/// without its own uses kDefaultStarTimes.
StarThresholds starTimesFor(int levelIndex);

/// For a level without times of its own: generous, since nobody measured it.
inline constexpr StarThresholds kDefaultStarTimes{30, 60};

}  // namespace game::hud
