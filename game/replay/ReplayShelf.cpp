/*
 * Keeps recorded runs as files in one folder: a numbered series of recent ones and one best per
 * level. Saving writes the run under the next number, removes the oldest past the limit, then
 * replaces the level's best if a completed run beats it. Order and level live in the file names
 * alone, so listing and saving scan the folder afresh.
 */
#include "game/replay/ReplayShelf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/TapeFile.h"

namespace game::replay {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecentPrefix = "recent-";

// "recent-000042.smr" -> 42; -1 for anything else.
long long recentNumber(const fs::path& p) {
  const std::string name = p.filename().string();
  const std::string prefix = kRecentPrefix;
  if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
      p.extension() != ReplayShelf::kExtension)
    return -1;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  // At most 12 digits, so stoll cannot overflow and throw.
  if (digits.empty() || digits.size() > 12 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return -1;
  return std::stoll(digits);
}

// Newest first, by number rather than name, so 1000000 still comes before 999999. A folder that
// cannot be opened gives an empty list.
std::vector<std::pair<long long, std::string>> recentFiles(const std::string& folder) {
  std::vector<std::pair<long long, std::string>> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    if (long long n = recentNumber(it->path()); n >= 0) out.emplace_back(n, it->path().string());
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first > b.first; });
  return out;
}

}  // namespace

std::string ReplayShelf::bestPath(int level) const {
  char name[32];
  // Levels count from 0, file names from 1: level 0 gives level-01-best.
  std::snprintf(name, sizeof name, "level-%02d-best", level + 1);
  return folder_ + "/" + name + kExtension;
}

std::optional<eng::Recording> ReplayShelf::best(int level, std::string& error) const {
  std::error_code ec;
  if (!fs::exists(bestPath(level), ec)) {
    // Cleared so the caller can tell a level without a best from one that would not read.
    error.clear();
    return std::nullopt;
  }
  return eng::readRecording(bestPath(level), error);
}

std::vector<std::string> ReplayShelf::recent() const {
  std::vector<std::string> out;
  for (auto& [n, path] : recentFiles(folder_)) out.push_back(path);
  return out;
}

std::string ReplayShelf::keep(const eng::Recording& run, std::string& error) const {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    error = "cannot make " + folder_ + ": " + ec.message();
    return "";
  }
  auto files = recentFiles(folder_);
  char name[40];
  std::snprintf(name, sizeof name, "%s%06lld", kRecentPrefix, files.empty() ? 1LL : files.front().first + 1);
  const std::string path = folder_ + "/" + name + kExtension;
  if (!eng::writeRecording(path, run, error)) return "";
  files.insert(files.begin(), {0, path});
  // Reached only once the new file is written, so a failed save removes no older run.
  for (size_t i = kRecentKept; i < files.size(); ++i) fs::remove(files[i].second, ec);

  if (run.header.outcome == "complete") {
    std::string why;
    std::optional<eng::Recording> kept = best(run.header.level, why);
    // A damaged or foreign best is no record to beat.
    const bool beaten = !kept || kept->header.contentHash != run.header.contentHash ||
                        run.header.playSeconds < kept->header.playSeconds;
    // If this write fails the path is still returned, since the recent copy exists; only error
    // tells.
    if (beaten && !eng::writeRecording(bestPath(run.header.level), run, why)) error = why;
  }
  return path;
}

}  // namespace game::replay
