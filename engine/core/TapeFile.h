#pragma once
// The recording's file: a small binary format, versioned, checked end to end (docs/replays.md).
// A damaged, truncated or foreign file is refused with a reason; nothing in it is trusted.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/InputTape.h"

namespace eng {

/// The format this build writes and reads.
constexpr int kTapeFormatVersion = 1;
/// Largest config file a recording carries, bytes.
constexpr size_t kMaxTapeConfigFileBytes = 16u << 10;
/// Largest recording file read, bytes: an hour of busy input is far below it.
constexpr size_t kMaxTapeFileBytes = 64u << 20;

std::string encodeRecording(const Recording& r);
/// The recording in `bytes`, or nullopt with `error` saying what is wrong with it.
std::optional<Recording> decodeRecording(std::string_view bytes, std::string& error);

/// Writes `r` to `path` durably (a temporary file renamed over the old one).
bool writeRecording(const std::string& path, const Recording& r, std::string& error);
/// Reads a recording from a regular file of at most kMaxTapeFileBytes.
std::optional<Recording> readRecording(const std::string& path, std::string& error);

}  // namespace eng
