#include <cstdio>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // The allocator's own defaults move large blocks into the heap once a large block has been
  // freed, and a heap keeps what it once held: the level's one-off buffers (the campus merge,
  // decoded pictures, the soundfont) then stayed resident long after they were freed, about
  // 20 MB of a window's peak. Blocks of a megabyte and more come straight from the system and
  // go back when freed; the heap still keeps up to 8 MB free at its top, so the frames' own
  // churn of buffers does not map and fault in fresh pages every frame.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = app::parseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "school-missions: %s\n", error.c_str());
    return 2;
  }
  if (options->showHelp) {
    std::fputs(app::usage().c_str(), stdout);
    return 0;
  }
  return app::run(*options);
}
