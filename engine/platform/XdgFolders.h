#pragma once
// The one place that knows where a player's files go: the XDG base directories, each with a
// "school-missions" folder (settings in XDG_CONFIG_HOME, the game's data in XDG_DATA_HOME, caches
// in XDG_CACHE_HOME, logs and crash reports in XDG_STATE_HOME; each unset or relative variable
// falls back to the base-directory default under $HOME). Everything else asks eng::Application
// for the folders these functions chose.
//
// Earlier versions kept everything in the data folder. moveOldLayout() moves such an install
// over, file by file, never replacing a file already at its new place, so nothing is lost and
// the move happens once: what was moved is gone from the old place.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Folders.h"

namespace eng {

/// Reads an environment variable; nullptr when unset. Tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;

/// The player's four folders for application folder name `app`, from the environment.
Folders xdgFolders(const std::string& app, const EnvLookup& env);

/// Creates the four folders and proves each can be written; false with `error` when one cannot.
[[nodiscard]] bool prepareFolders(const Folders& folders, std::string& error);

/// What moveOldLayout did: one line per file or folder moved, and the ones left where they were.
struct LayoutMove {
  std::vector<std::string> moved;
  std::vector<std::string> kept;  ///< already present at the new place, or failed to move (with why)
};

/// Moves an earlier version's files out of `folders.data` into the folders they belong in now.
LayoutMove moveOldLayout(const Folders& folders);

}  // namespace eng
