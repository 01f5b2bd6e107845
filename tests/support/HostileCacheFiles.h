#pragma once
// What a player's cache folder can hold in place of a file the game wrote there: each is
// put at a path by tests that check the file is made again and nothing hangs or aborts.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace cachetest {

struct Hostile {
  const char* what;
  /// Puts it at `path`; `good` is the file as the game writes it.
  void (*place)(const std::string& path, const std::string& good);
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline const Hostile kHostileCacheFiles[] = {
    {"a folder", [](const std::string& p, const std::string&) {
       std::filesystem::create_directories(p);
       writeBytes(p + "/inside", "x");
     }},
    {"a named pipe", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
    // Sparse: 3 GiB long, nothing on disk.
    {"a 3 GiB file", [](const std::string& p, const std::string& good) {
       writeBytes(p, good);
       std::filesystem::resize_file(p, uintmax_t(3) << 30);
     }},
    {"a truncated file", [](const std::string& p, const std::string& good) { writeBytes(p, good.substr(0, good.size() / 2)); }},
    {"a link to /dev/zero", [](const std::string& p, const std::string&) { std::filesystem::create_symlink("/dev/zero", p); }},
};

/// Takes away whatever was put at `path`.
inline void clearHostile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace cachetest
