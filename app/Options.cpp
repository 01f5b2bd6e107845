/*
 * Turns the command line into an Options value and holds the help text. parseOptions goes through
 * the arguments once, left to right: plain switches set a flag, options with a value take the next
 * argument, and numbers and web addresses are checked as they are read. The first bad argument
 * ends the parsing with a message in `error`. Rules that tie two options together wait until the
 * loop is done, so they hold whatever the order on the command line.
 */
#include "app/Options.h"

#include <charconv>

namespace app {

std::string usage() {
  // A raw string, so columns and line breaks print as typed. The defaults for --size and --seconds
  // are written by hand and have to match the initializers in Options.
  return R"(Usage: school-missions [options]
  --headless            no window, no GPU, no sound device; virtual clock
  --offscreen           render without a visible window (for screenshots)
  --realtime            headless at wall-clock speed
  --fullscreen          open the window fullscreen (F11 toggles)
  --gles                draw with OpenGL ES 3.0 (chosen anyway when desktop OpenGL 3.3 is missing)
  --fixed-resolution    the window draws at the quality's own resolution, never lowered to keep pace
  --size WxH            window size (default 1280x720)
  --script FILE         run script commands (see docs/scripting.md)
  --trace FILE          write the run's trace as JSON Lines
  --data-dir DIR        one folder for settings, data, caches and logs
                        (default: the XDG base directories)
  --assets DIR          the game's data folder (default: the installed assets)
  --publisher-base URL  base address of the build's publisher server (ends in "/")
  --analytics-collector URL
                        address the analytics events are uploaded to (instead of the settings file's)
  --probe URL           connectivity probe address
  --probe-timeout S     longest wait for one probe, seconds (default 4)
  --start-scene NAME    start in another scene than the splash (no service layer)
  --seconds S           headless run length without a script (default 10)
  --replay FILE         play a recorded run (see docs/replays.md); with --headless, as fast as it goes
  --force               play a recording made by another build or in another campus anyway
  --quiet               do not echo the log to stderr
  --help, --version
)";
}

// A repeated option keeps its last value, since each one simply overwrites its field. `error` is
// left untouched on success.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      // An argument starting with "--" is taken as the next option, so `--script --quiet` reports
      // a missing value instead of opening a file named "--quiet". A single dash passes:
      // `--seconds -1` gets as far as the range check.
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        error = "option " + a + " needs a value";
        return false;
      }
      // Moving `i` on here keeps the loop from reading the value as an option of its own.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--offscreen") o.offscreen = true;
    else if (a == "--realtime") o.realtime = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--gles") o.gles = true;
    else if (a == "--fixed-resolution") o.fixedResolution = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--help" || a == "-h") o.showHelp = true;
    else if (a == "--version") o.showVersion = true;
    else if (a == "--script") { if (!value(o.script)) return std::nullopt; }
    else if (a == "--trace") { if (!value(o.trace)) return std::nullopt; }
    else if (a == "--data-dir") { if (!value(o.dataDir)) return std::nullopt; }
    else if (a == "--assets") { if (!value(o.assetsDir)) return std::nullopt; }
    else if (a == "--publisher-base") {
      if (!value(o.publisherBase)) return std::nullopt;
      // The scheme is compared case-sensitively; an empty value is refused here too.
      if (!(o.publisherBase.starts_with("http://") || o.publisherBase.starts_with("https://"))) {
        error = "--publisher-base must be an http:// or https:// address: " + o.publisherBase;
        return std::nullopt;
      }
      if (!o.publisherBase.ends_with("/")) o.publisherBase += "/";
    } else if (a == "--analytics-collector") {
      if (!value(o.analyticsCollector)) return std::nullopt;
      if (!(o.analyticsCollector.starts_with("http://") || o.analyticsCollector.starts_with("https://"))) {
        error = "--analytics-collector must be an http:// or https:// address: " + o.analyticsCollector;
        return std::nullopt;
      }
    } else if (a == "--probe") {
      if (!value(o.probe)) return std::nullopt;
      if (!(o.probe.starts_with("http://") || o.probe.starts_with("https://"))) {
        error = "--probe must be an http:// or https:// address: " + o.probe;
        return std::nullopt;
      }
    } else if (a == "--probe-timeout") {
      if (!value(v)) return std::nullopt;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.probeTimeout);
      // Comparing `p` with the end refuses trailing text such as "4s". from_chars also accepts
      // "nan", and the negated `> 0` catches it, because every comparison with NaN is false.
      if (ec != std::errc() || p != v.data() + v.size() || !(o.probeTimeout > 0) || o.probeTimeout > 86400) {
        error = "--probe-timeout needs seconds above 0 and at most 86400, not " + v;
        return std::nullopt;
      }
    } else if (a == "--start-scene") { if (!value(o.startScene)) return std::nullopt; }
    else if (a == "--replay") { if (!value(o.replay)) return std::nullopt; }
    else if (a == "--force") o.force = true;
    else if (a == "--seconds") {
      if (!value(v)) return std::nullopt;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seconds);
      // Zero is allowed: the headless loop in run() then ends before its first frame.
      if (ec != std::errc() || p != v.data() + v.size() || o.seconds < 0) {
        error = "--seconds needs a non-negative number, not " + v;
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      auto x = v.find('x');
      int w = 0, h = 0;
      // The `x` test has to come first, as the later terms build pointers from it. For "1280x720"
      // it is 4: the width is read from characters 0 to 3, the height from 5 on.
      bool ok = x != std::string::npos &&
                std::from_chars(v.data(), v.data() + x, w).ec == std::errc() &&
                std::from_chars(v.data() + x + 1, v.data() + v.size(), h).ec == std::errc() && w >= 64 && h >= 64 &&
                w <= 16384 && h <= 16384;
      if (!ok) {
        error = "--size needs WIDTHxHEIGHT (64x64 to 16384x16384), not " + v;
        return std::nullopt;
      }
      // `--size 1280x720` gives the same numbers as the defaults, so only this flag tells the two
      // apart.
      o.sizeGiven = true;
      o.width = w;
      o.height = h;
    } else {
      error = "unknown option " + a + " (see --help)";
      return std::nullopt;
    }
  }
  // Wall-clock pacing is a variant of the headless run, so --realtime alone implies --headless.
  if (o.realtime && !o.headless) o.headless = true;
  if (!o.replay.empty() && !o.startScene.empty()) {
    error = "--replay starts in the level it recorded: it takes no --start-scene";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
