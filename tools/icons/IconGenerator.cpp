// school-missions-icons: draws the game's application icon at the sizes desktops ask for, at
// build time, so no binary picture lives in the repository. The picture: a school under a
// sunny sky on a lawn, with the gold star of a finished mission, on a rounded square.
//   school-missions-icons OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE.png for every SIZE
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/art/Canvas.h"
#include "game/art/StoreArt.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "%s: size %s is not between 8 and 1024\n", argv[0], argv[i]);
      return 2;
    }
    const auto file = out / (std::to_string(size) + "x" + std::to_string(size) + ".png");
    game::art::Canvas icon(size, size);
    game::art::drawSchoolIcon(icon);
    if (!icon.writePng(file.string())) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
      return 1;
    }
  }
  return 0;
}
