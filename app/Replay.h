#pragma once
// --replay: reads a recorded run and sets a run up to play it, in a private data folder so a
// replay never touches the player's progress or records over their runs.
#include <optional>
#include <string>

#include "engine/core/InputTape.h"

namespace eng {
class Engine;
}

namespace app {

struct Options;

/// The recording named by --replay, or nullopt with `error` ("cannot read …: damaged …").
std::optional<eng::Recording> readReplay(const std::string& path, std::string& error);

/// A recording of another build or world plays only with --force: "" when it may play, else why not.
std::string replayRefusal(const eng::Recording& r, const std::string& build, uint64_t contentHash, bool force);

/// A fresh private folder for a replay's stored settings; "" with `error` when none can be made.
std::string makeReplayDataDir(std::string& error);

/// Writes the config files the recording carries (the player's settings) into `configFolder`, so
/// the replay reads the settings the run was played with.
bool restoreReplayConfig(const eng::Recording& r, const std::string& configFolder, std::string& error);

/// Puts the engine where the recording started (its stored settings, its level, its clock) and
/// starts playing it from the next frame.
void startReplay(eng::Engine& engine, eng::Recording recording);

/// How the replay went, for the log and the exit status: 0 the run went as recorded, 1 it went
/// another way.
int finishReplay(eng::Engine& engine);

}  // namespace app
