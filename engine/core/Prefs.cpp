/*
 * Keeps integer settings in a sorted map and mirrors them to a small text file. Loading accepts
 * the file as a whole or not at all, while a stored value or the removal of an existing key
 * rewrites the whole file through writeFileDurably(). A failed write is logged and the map keeps
 * its new content.
 */
#include "engine/core/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace eng {

// File layout: a first line "prefs 1", then one "key=value" a line, value a
// decimal int. Keys never hold '=' or a line break (setInt refuses them).
static constexpr std::string_view kHeader = "prefs 1";

void Prefs::open(std::string path) {
  path_ = std::move(path);
  values_.clear();
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;  // first run
  std::string line;
  // Lines are gathered here and moved into values_ after the last one parses, so a damaged file
  // never leaves half its settings behind.
  std::map<std::string, int, std::less<>> read;
  bool ok = static_cast<bool>(std::getline(in, line)) && line == kHeader;
  while (ok && std::getline(in, line)) {
    if (line.empty()) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) { ok = false; break; }
    int v = 0;
    const char* b = line.data() + eq + 1;
    const char* e = line.data() + line.size();
    auto [p, ec] = std::from_chars(b, e, v);
    // The number must fill the rest of the line: "a=", "a=12x" and a value too large for int each
    // mark the file as damaged.
    if (ec != std::errc() || p != e || b == e) { ok = false; break; }
    read[line.substr(0, eq)] = v;
  }
  if (!ok) {
    log_.error("Stored settings file " + path_ + " is damaged; using defaults");
    return;
  }
  values_ = std::move(read);
}

int Prefs::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void Prefs::setInt(std::string_view key, int value) {
  // A key "a=1" with value 5 would be written as "a=1=5", and the next open() would reject the
  // whole file.
  if (key.empty() || key.find_first_of("=\n\r") != std::string_view::npos) {
    log_.error("Stored settings: refused key \"" + std::string(key) + "\"");
    return;
  }
  values_[std::string(key)] = value;
  trace_.emit("pref", {{"key", key}, {"value", value}});
  save();
}

void Prefs::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  save();
}

void Prefs::save() {
  if (path_.empty()) return;  // in-memory store (tests)
  std::ostringstream out;
  out << kHeader << '\n';
  for (auto& [k, v] : values_) out << k << '=' << v << '\n';
  std::string err;
  if (!writeFileDurably(path_, out.str(), &err)) log_.error("Stored settings: cannot write " + path_ + ": " + err);
}

bool writeFileDurably(const std::string& path, std::string_view contents, std::string* error) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  auto fail = [&](int fdToClose) {
    // Read errno first, since close and unlink may overwrite it.
    if (error) *error = std::strerror(errno);
    if (fdToClose >= 0) ::close(fdToClose);
    ::unlink(tmp.c_str());
    return false;
  };
  if (fd < 0) return fail(-1);
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(fd);
    }
    // write may accept fewer bytes than asked, so the loop goes on from the first unwritten one.
    done += size_t(n);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0) return fail(fd);
  if (::close(fd) != 0) return fail(-1);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(-1);
  // Make the rename itself durable.
  auto slash = path.find_last_of('/');
  // "data/prefs" gives "data", "/prefs" gives "/", and a bare "prefs" gives the current directory.
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace eng
