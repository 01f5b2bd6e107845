#include "engine/core/CacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace eng {

std::optional<std::string> readCacheFile(const std::string& path, size_t maxBytes) {
  // O_NOFOLLOW refuses a link outright; O_NONBLOCK keeps a pipe from holding the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
    return std::nullopt;
  std::string bytes(size_t(st.st_size), '\0');
  size_t got = 0;
  // One byte more than the size said: a file that grew while read is as untrustworthy as one
  // that shrank.
  char extra = 0;
  while (got <= bytes.size()) {
    char* into = got < bytes.size() ? bytes.data() + got : &extra;
    const size_t want = got < bytes.size() ? bytes.size() - got : 1;
    const ssize_t n = ::read(fd, into, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += size_t(n);
  }
  if (got != bytes.size()) return std::nullopt;
  return bytes;
}

bool clearCachePath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status) || fs::is_regular_file(status)) return true;
  // The name is one of the cache's own: nothing the player keeps can be meant to live there.
  fs::remove_all(path, ec);
  return !ec;
}

}  // namespace eng
