/*
 * Prepares a recorded run for playing and reports how it went. run() calls these functions in a
 * fixed order: read the recording, make a private folder, write the recorded config files into it,
 * check build and campus, start, and finish once the frames are over. The recording's header
 * supplies the settings, level and version, and the engine's tape holds the outcome.
 */
#include "app/Replay.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/TapeFile.h"
#include "game/scenes/Scenes.h"

namespace app {

std::optional<eng::Recording> readReplay(const std::string& path, std::string& error) {
  // The reason goes into a local first, so `error` changes only on failure and names the file as
  // well.
  std::string why;
  std::optional<eng::Recording> r = eng::readRecording(path, why);
  if (!r) error = "cannot play " + path + ": " + why;
  return r;
}

std::string replayRefusal(const eng::Recording& r, const std::string& build, uint64_t contentHash, bool force) {
  // The build is compared before the content, so when both differ only the version is reported.
  if (force) return "";
  if (r.header.build != build)
    return "the recording was made by version " + r.header.build + ", this is " + build +
           " (--force plays it anyway; it may go another way)";
  if (r.header.contentHash != contentHash)
    return "the recording was made in another campus than this build's (--force plays it anyway; it may go another way)";
  return "";
}

std::string makeReplayDataDir(std::string& error) {
  std::error_code ec;
  std::string base = std::filesystem::temp_directory_path(ec).string();
  if (ec || base.empty()) base = "/tmp";
  // mkdtemp needs the six X at the very end; it overwrites them in this buffer and creates the
  // folder, so `pattern` then holds the real path. Removing the folder is up to the caller.
  std::string pattern = base + "/school-missions-replay-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    error = "cannot make a folder for the replay under " + base;
    return "";
  }
  return pattern;
}

bool restoreReplayConfig(const eng::Recording& r, const std::string& configFolder, std::string& error) {
  // Stops at the first file that fails; those already written stay.
  for (const auto& [name, bytes] : r.header.configFiles)
    if (!eng::writeFileDurably(configFolder + "/" + name, bytes, &error)) {
      error = "cannot write " + configFolder + "/" + name + ": " + error;
      return false;
    }
  return true;
}

void startReplay(eng::Engine& engine, eng::Recording recording) {
  for (const auto& [key, value] : recording.header.prefs) engine.prefs().setInt(key, value);
  game::selectLevel(recording.header.level);
  game::buildReplayServices(engine);
  // Logged before the recording is moved away below. Levels count from 0 inside, so level 0 shows
  // as "level 1".
  engine.log().info("Replay: level " + std::to_string(recording.header.level + 1) + ", " +
                    std::to_string(recording.frames.size()) + " frames, recorded by version " +
                    recording.header.build + ", ended " + recording.header.outcome);
  engine.playRecording(std::move(recording));
}

int finishReplay(eng::Engine& engine) {
  const eng::InputTape& tape = engine.tape();
  const int64_t at = tape.divergedAt();
  // A negative index means no divergence was found.
  if (at >= 0) return 1;  // the recorder told where
  if (!tape.played()) {
    engine.log().warning("Replay: stopped after " + std::to_string(tape.frameIndex() + 1) + " of " +
                         std::to_string(tape.current().frames.size()) + " frames");
    // Stopping early, for instance by quitting, is no divergence, so the status stays 0. run()
    // keeps the larger of this and the script's status.
    return 0;
  }
  engine.log().info("Replay: all " + std::to_string(tape.current().frames.size()) +
                    " frames played; the run went as it was recorded");
  engine.trace().emit("replay", {{"played", int64_t(tape.current().frames.size())}});
  return 0;
}

}  // namespace app
