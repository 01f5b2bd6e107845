#pragma once
// Event names as a collector takes them. Names that carry text from outside the game (a promoted
// game's package name from the publisher's catalogue, the build's identifier) can be any length
// and hold any bytes; a collector that refuses one name refuses its whole batch.
#include <cstddef>
#include <string>
#include <string_view>

namespace sdk::analytics {

/// Longest event name a collector takes, bytes of UTF-8.
inline constexpr size_t kMaxEventNameBytes = 200;

/// `name` cut to at most kMaxEventNameBytes at a character boundary, with each control character
/// written as '_' and each byte that is not UTF-8 as U+FFFD.
std::string fitEventName(std::string_view name);

}  // namespace sdk::analytics
