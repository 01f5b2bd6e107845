#pragma once
// Pictures of the campus as a player first sees it: each room from just inside its door,
// the yard's landmarks from where a player walks past them, and each level's start through
// the game's own camera with its interface.
#include <string>
#include <vector>

namespace tools {

struct GalleryOptions {
  /// Folder the pictures are written to (created if missing).
  std::string outDir;
  /// Rooms and yard views to take by name; when both are empty, every room and every view.
  std::vector<std::string> rooms;
  std::vector<std::string> yards;
  /// Also one picture of each level's start.
  bool levels = true;
};

struct GalleryShot {
  std::string name;
  std::string path;
};

/// The names of the yard views, in the order they are taken.
std::vector<std::string> yardViewNames();

/// Takes the pictures; false with `error` when the display, the campus or a level cannot be had.
/// `shots` lists what was written, in order. `log` gets one line per picture.
bool runGallery(const GalleryOptions& options, std::vector<GalleryShot>& shots, std::string& error,
                std::vector<std::string>* log = nullptr);

}  // namespace tools
