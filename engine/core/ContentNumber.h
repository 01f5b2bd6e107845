#pragma once
// Numbers read from the game's content files (levels, music scores, animation clips): each
// key has a documented range, and a value outside it is bad content, not a reason to stop.
// It is reported with its place ("menu-theme.bars") and clamped, so a damaged or hostile file
// plays as near to what it says as the game can, and every number reaching the game is one
// it can use (finite, castable to the integer it becomes).
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Json;

/// `v` held to lo..hi; outside it (or not finite) adds a line naming `place` to `warnings`.
double heldToRange(double v, double lo, double hi, const std::string& place, std::vector<std::string>& warnings);

/// Member `key` of `object` held to lo..hi (reported as `where.key`); `fallback` when absent,
/// and when it is not a number (reported).
double contentNumber(const Json& object, std::string_view key, double fallback, double lo, double hi,
                     const std::string& where, std::vector<std::string>& warnings);

}  // namespace eng
