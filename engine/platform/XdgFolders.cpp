#include "engine/platform/XdgFolders.h"

#include <unistd.h>

#include <filesystem>

namespace eng {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when set to an absolute path.
std::string base(const EnvLookup& env, const char* variable, const char* homeDefault) {
  if (const char* v = env(variable); v && v[0] == '/') return v;
  if (const char* home = env("HOME"); home && *home) return std::string(home) + "/" + homeDefault;
  return {};
}

// Moves one file or folder, across file systems too (XDG folders may sit on different ones).
bool move(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    why = ec.message();
    return false;
  }
  fs::copy(from, to, fs::copy_options::recursive, ec);
  if (!ec) fs::remove_all(from, ec);
  if (ec) why = ec.message();
  return !ec;
}

}  // namespace

Folders xdgFolders(const std::string& app, const EnvLookup& env) {
  const std::string config = base(env, "XDG_CONFIG_HOME", ".config");
  const std::string data = base(env, "XDG_DATA_HOME", ".local/share");
  const std::string cache = base(env, "XDG_CACHE_HOME", ".cache");
  const std::string state = base(env, "XDG_STATE_HOME", ".local/state");
  // No home at all: everything in a folder of the working directory, as a --data-dir run.
  if (config.empty() || data.empty() || cache.empty() || state.empty()) return Folders::under("." + app);
  return {config + "/" + app, data + "/" + app, cache + "/" + app, state + "/" + app};
}

bool prepareFolders(const Folders& folders, std::string& error) {
  for (const std::string* dir : {&folders.config, &folders.data, &folders.cache, &folders.state}) {
    std::error_code ec;
    fs::create_directories(*dir, ec);
    if (ec || !fs::is_directory(*dir)) {
      error = "cannot create the folder " + *dir + (ec ? ": " + ec.message() : "");
      return false;
    }
    if (::access(dir->c_str(), W_OK | X_OK) != 0) {
      error = "the folder " + *dir + " is not writable";
      return false;
    }
  }
  return true;
}

LayoutMove moveOldLayout(const Folders& folders) {
  LayoutMove result;
  const fs::path old = folders.data;
  // Where each file of the old, single-folder layout belongs now. The analytics queue, the
  // install id and the consent answer are data and stay.
  struct Entry {
    fs::path from;
    const std::string& to;
  };
  std::vector<Entry> entries = {{"prefs", folders.config}, {"window", folders.config}};
  std::error_code ec;
  for (const auto& file : fs::directory_iterator(old, ec)) {
    const std::string name = file.path().filename().string();
    if (name.starts_with("school-missions.log")) entries.push_back({name, folders.state});
  }
  if (fs::is_directory(old / "cache") && old / "cache" != fs::path(folders.cache)) {
    for (const auto& file : fs::directory_iterator(old / "cache", ec))
      entries.push_back({fs::path("cache") / file.path().filename(), folders.cache});
  }
  for (const Entry& e : entries) {
    const fs::path from = old / e.from;
    const fs::path to = fs::path(e.to) / e.from.filename();
    if (from == to || !fs::exists(fs::symlink_status(from))) continue;
    std::string why;
    if (fs::exists(fs::symlink_status(to))) result.kept.push_back(from.string() + " (" + to.string() + " is there already)");
    else if (move(from, to, why)) result.moved.push_back(from.string() + " -> " + to.string());
    else result.kept.push_back(from.string() + " (" + why + ")");
  }
  // The old cache folder goes once it is empty.
  if (fs::is_directory(old / "cache") && fs::is_empty(old / "cache", ec) && old / "cache" != fs::path(folders.cache))
    fs::remove(old / "cache", ec);
  return result;
}

}  // namespace eng
