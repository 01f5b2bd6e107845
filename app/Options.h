#pragma once
// The command line of school-missions.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool offscreen = false;
  /// Draw with OpenGL ES 3.0 instead of desktop OpenGL 3.3 core.
  bool gles = false;
  /// The window draws at the quality's own resolution, never lowered to keep pace (pictures to compare).
  bool fixedResolution = false;
  bool realtime = false;
  bool fullscreen = false;
  bool quiet = false;
  bool showHelp = false;
  bool showVersion = false;
  std::string script;
  std::string trace;
  std::string dataDir;
  std::string assetsDir;
  std::string publisherBase;
  std::string analyticsCollector;
  std::string probe;
  /// Longest wait for one probe, seconds; 0: the game's own.
  double probeTimeout = 0;
  std::string startScene;
  /// A recorded run to play instead of live input (docs/replays.md).
  std::string replay;
  /// Plays a recording of another build or another world anyway.
  bool force = false;
  /// Headless run length without a script, seconds.
  double seconds = 10;
  int width = 1280, height = 720;
  /// Whether --size was given (it then wins over the remembered window).
  bool sizeGiven = false;
};

/// Parses argv; on a bad option returns nullopt and sets `error` to a message naming it.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();

}  // namespace app
