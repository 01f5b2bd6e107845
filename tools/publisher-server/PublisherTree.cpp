/*
 * Maps request paths to regular files under an ordered list of root folders.
 * normalizeRequestPath() settles "." and ".." on the text alone, without looking at the disk, and
 * findFile() relies on that: it takes a path that starts with '/' and has no dot segments left. A
 * root lacking the file just passes the search on to the next.
 */
#include "tools/publisher-server/PublisherTree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace publisher {

namespace fs = std::filesystem;

NormalizedPath normalizeRequestPath(std::string_view p) {
  NormalizedPath out;
  // A NUL would end the path early once it is handed to the system as a C string.
  if (p.empty() || p.front() != '/' || p.find('\0') != std::string_view::npos ||
      p.find('\\') != std::string_view::npos) {
    out.invalid = true;
    return out;
  }
  std::vector<std::string_view> segments;
  size_t at = 0;
  while (at < p.size()) {
    size_t end = p.find('/', at);
    if (end == std::string_view::npos) end = p.size();
    std::string_view seg = p.substr(at, end - at);
    at = end + 1;
    if (seg.empty() || seg == ".") continue;
    // "/a/../b" pops "a" and gives "/b"; "/a/../../b" finds nothing left to pop and is invalid,
    // even though a later segment would lead down again.
    if (seg == "..") {
      if (segments.empty()) {
        out.invalid = true;
        return out;
      }
      segments.pop_back();
      continue;
    }
    segments.push_back(seg);
  }
  for (auto seg : segments) {
    out.path += '/';
    out.path += seg;
  }
  // A trailing slash names a folder; keep it so that it never matches a file.
  if (out.path.empty() || p.back() == '/' || p.ends_with("/.") || p.ends_with("/..")) out.path += '/';
  return out;
}

std::string contentTypeFor(std::string_view name) {
  // Only the text after the last dot counts, in any case: "a.b.PNG" is image/png. A name without a
  // dot falls through to the generic type.
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string_view::npos ? "" : std::string(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == "json") return "application/json";
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "txt") return "text/plain";
  if (ext == "html" || ext == "htm") return "text/html";
  return "application/octet-stream";
}

PublisherTree::PublisherTree(const std::vector<std::string>& roots) {
  for (const auto& r : roots) {
    std::error_code ec;
    // Links in the root's own path are resolved here, so a root may itself be a link although
    // findFile() refuses links below it.
    fs::path canonical = fs::canonical(r, ec);
    if (ec || !fs::is_directory(canonical, ec))
      missing_.push_back(r);
    else
      roots_.push_back(canonical);
  }
}

std::optional<fs::path> PublisherTree::findFile(std::string_view normalizedPath) const {
  if (normalizedPath.empty() || normalizedPath.back() == '/') return std::nullopt;
  for (const fs::path& root : roots_) {
    // Walk component by component with lstat: a symbolic link anywhere below the root could
    // lead out of it, and refusing them all keeps the rule easy to state and to match elsewhere.
    fs::path at = root;
    bool usable = true;
    // The leading slash must go: appending an absolute path with /= would replace the root instead
    // of extending it.
    fs::path rel = fs::path(std::string(normalizedPath.substr(1)));
    for (const auto& part : rel) {
      at /= part;
      struct stat st {};
      if (::lstat(at.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) {
        usable = false;
        break;
      }
    }
    // A folder of that name does not count, and the search goes on in the next root.
    struct stat st {};
    if (usable && ::stat(at.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return at;
  }
  return std::nullopt;
}

}  // namespace publisher
