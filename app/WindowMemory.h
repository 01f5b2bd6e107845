#pragma once
// The window as the player left it: size, position and fullscreen, kept between runs in the
// data folder's "window" settings file. The command line (--size, --fullscreen) wins.
#include <string>

#include "app/Options.h"
#include "engine/platform/Display.h"

namespace eng {
class Log;
}

namespace app {

/// Fills `settings` from the remembered window where the command line did not decide.
void applyRememberedWindow(eng::Log& log, const std::string& dataDir, const Options& options, eng::DisplaySettings& settings);
/// Keeps where `display`'s window stands now, for the next start.
void rememberWindow(eng::Log& log, const std::string& dataDir, const eng::Display& display);

}  // namespace app
