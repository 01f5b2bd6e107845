#pragma once
// Sets the game up in an engine and runs it: windowed, off-screen or headless.
#include "app/Options.h"

namespace app {

/// Runs the program; returns the process exit status (0 fine, 1 a check failed, 2 bad input or set-up failure).
int run(const Options& options);

}  // namespace app
