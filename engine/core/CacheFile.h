#pragma once
// Reading a file the game wrote to its cache folder earlier. That folder is no promise: a
// player, a tool or a damaged disk can leave a folder, a named pipe, a link to a device or
// a file of any size where a cache file should be. Only a regular file no larger than the
// caller expects is read, never by following a link, never waiting on a pipe; anything
// else reads as absent and the caller makes the file again.
#include <cstddef>
#include <optional>
#include <string>

namespace eng {

/// The whole of the regular file at `path` when it holds at most `maxBytes` bytes; nullopt
/// when it is missing, not a regular file (a folder, a pipe, a device, a link to anything),
/// larger, or changes size while read. Never blocks on the file's kind.
std::optional<std::string> readCacheFile(const std::string& path, size_t maxBytes);

/// Clears the way for a cache file about to be written at `path`: removes whatever stands
/// there that is not a regular file (a link, a pipe, a folder and what it holds; links in it
/// are removed, not followed). False when it cannot, and the caller then writes nothing.
bool clearCachePath(const std::string& path);

}  // namespace eng
