// campus-gallery [--out DIR] [--rooms NAME,NAME] [--yards NAME,NAME] [--no-levels]
//
// Writes one off-screen picture per room of the campus (from just inside its door) and one
// per level start (the game's camera and interface) into DIR, build/gallery by default.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tools/campus-gallery/CampusGallery.h"

int main(int argc, char** argv) {
  tools::GalleryOptions options;
  options.outDir = "gallery";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      options.outDir = argv[++i];
    } else if ((!std::strcmp(argv[i], "--rooms") || !std::strcmp(argv[i], "--yards")) && i + 1 < argc) {
      auto& names = argv[i][2] == 'r' ? options.rooms : options.yards;
      std::stringstream list(argv[++i]);
      for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    } else if (!std::strcmp(argv[i], "--no-levels")) {
      options.levels = false;
    } else {
      std::fprintf(stderr, "usage: campus-gallery [--out DIR] [--rooms NAME,NAME] [--yards NAME,NAME] [--no-levels]\n");
      return 2;
    }
  }
  std::vector<tools::GalleryShot> shots;
  std::vector<std::string> log;
  std::string error;
  const bool ok = tools::runGallery(options, shots, error, &log);
  for (const std::string& line : log) std::printf("%s\n", line.c_str());
  if (!ok) {
    std::fprintf(stderr, "campus-gallery: %s\n", error.c_str());
    return 1;
  }
  std::printf("%zu pictures in %s\n", shots.size(), options.outDir.c_str());
  return 0;
}
