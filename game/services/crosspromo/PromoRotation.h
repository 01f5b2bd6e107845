#pragma once
// The step every house promotion takes through its list of games: show the game its index
// names, remember where a tap goes, move on. The icon button, the banner and the
// interstitial share one index rule so that a list that shrank between fetches never
// leaves one of them pointing past the end.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/services/crosspromo/AppDetails.h"

/// Seconds of real time each game of a rotating list stays on its button.
inline constexpr double kCrossPromoRotationSeconds = 5;

/// Shows the game `index` names: its picture on `image` (skipped when null), its store page
/// in `url` and its package name in `package`. An index that has run off `list` starts again
/// at the first game. `list` must not be empty. Returns the game shown.
const AppDetails& showPromoEntry(const std::vector<AppDetails>& list, int& index, eng::UiImage* image,
                                 std::string& url, std::string& package);

/// Moves `index` to the next of `count` games, back to the first after the last.
void advancePromoIndex(int& index, size_t count);
