#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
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
