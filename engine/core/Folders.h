#pragma once
// Where the game keeps what it writes: four folders, by what the files are. engine/platform's
// XdgFolders decides them for a player (the XDG base directories); a test or a script that passes
// one folder gets all four under it.
#include <string>

namespace eng {

struct Folders {
  /// Settings the player chose: stored settings ("prefs"), the window's size and place.
  std::string config;
  /// What the game must not lose: the analytics queue and install id, the ad consent answer.
  std::string data;
  /// What can be made again: baked light, level thumbnails. Anything here may be deleted.
  std::string cache;
  /// Logs and crash reports.
  std::string state;

  /// All four in `dir` (caches in dir/cache): the layout of a --data-dir run.
  static Folders under(const std::string& dir) {
    if (dir.empty()) return {};
    return {dir, dir, dir + "/cache", dir};
  }
};

}  // namespace eng
