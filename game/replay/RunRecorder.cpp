/*
 * Turns one play of a level into a kept recording or, while a tape plays, compares the play with
 * it. awake() fills the tape's header and starts recording; update() adds marks, rewrites the
 * current-run file and watches for the level's end; finish() closes the tape and hands the run to
 * ReplayShelf. recording_ stays false during playback, so update() then stops after its
 * comparisons. The two comparisons share divergenceTold_, so only the first difference is
 * reported.
 */
#include "game/replay/RunRecorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/LogFile.h"
#include "engine/core/TapeFile.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GTSessionManager.h"
#include "game/core/PlayerSettings.h"
#include "game/hud/MissionTracker.h"
#include "game/replay/ReplayShelf.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

namespace game::replay {

// Each byte is mixed in before the multiplication, so the order of the bytes counts as well as
// their values; empty input returns the starting value.
uint64_t contentHashOf(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string RunRecorder::shelfFolder() const { return engine().app().dataDir() + "/replays"; }

std::string RunRecorder::currentPath() const {
  // Beside the log, which a bug report sends along.
  const std::string& state = engine().app().folders().state;
  return (state.empty() ? shelfFolder() : state) + "/current-run" + ReplayShelf::kExtension;
}

void RunRecorder::awake() {
  eng::Engine& e = engine();
  if (e.tape().playing()) return;  // a replay's own marks are checked, nothing is written
  eng::TapeHeader h;
  h.build = e.app().info().version;
  // Read once here, so contentHash has to be set before awake() runs.
  h.contentHash = contentHash;
  h.level = GTSessionManager::_selectedLvl;
  if (eng::UiSystem* ui = e.system<eng::UiSystem>()) {
    h.screenWidth = ui->screenWidth();
    h.screenHeight = ui->screenHeight();
  }
  for (const auto& [key, value] : e.prefs().values()) h.prefs.emplace_back(key, value);
  // The player's settings file (look speeds, drift back) steers the run as much as the keys do.
  if (const std::string& config = e.app().folders().config; !config.empty()) {
    std::ifstream in(config + "/" + PlayerSettings::kFileName, std::ios::binary);
    // One byte over the limit, so that a file too large shows itself: it fills the buffer and
    // fails the size test below instead of being stored cut short.
    std::string bytes(eng::kMaxTapeConfigFileBytes + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    // A missing file reads 0 bytes, leaves the string empty and adds nothing to the header.
    bytes.resize(size_t(in.gcount()));
    if (!bytes.empty() && bytes.size() <= eng::kMaxTapeConfigFileBytes)
      h.configFiles.emplace_back(PlayerSettings::kFileName, std::move(bytes));
  }
  e.startRecording(std::move(h));
  recording_ = true;
  lastWrite_ = e.time().realtimeSinceStartup;
  eng::LogFile::setCrashNote("The run being played is recorded in " + currentPath() +
                             " (play it with --replay to see what led here)");
}

void RunRecorder::update() {
  eng::Engine& e = engine();
  const eng::InputTape& tape = e.tape();
  // Frames 0, 6, 12 and so on, counted by the tape, so a replay compares at the same frames the
  // recording marked.
  if (tape.frameIndex() % kMarkEveryFrames == 0) markNow();
  hud::MissionTracker* t = tracker.get();
  GTGamePlayUIManager* s = screens.get();
  eng::Object* failed = s ? s->_LevelFailScreen.get() : nullptr;
  // A finished tracker wins over a visible fail screen when both hold in one frame.
  const char* ended = t && t->finished() ? "complete" : failed && failed->activeInHierarchy() ? "fail" : nullptr;
  // With 600 frames on the tape this holds at index 599.
  if (tape.playing() && size_t(tape.frameIndex()) + 1 == tape.current().frames.size() && !divergenceTold_) {
    // The recording's last frame is where its run ended: the replay must end there the same way.
    const std::string& recorded = tape.current().header.outcome;
    // A "quit" run can stop at any point, so it has no ending to compare.
    if (recorded != "quit" && recorded != (ended ? ended : "still playing")) {
      divergenceTold_ = true;
      e.log().error("Replay: the recording ended \"" + recorded + "\", the replay \"" +
                    (ended ? ended : "still playing") + "\"");
      e.trace().emit("replay", {{"diverged", int64_t(tape.frameIndex())}});
      e.tape().noteDivergence();
      diverged_ = true;
    }
  }
  if (!recording_) return;
  if (!tape.recording()) {
    // The recording stopped by itself (an hour's frames); what it holds is still a run.
    finish("quit");
    return;
  }
  if (ended) finish(ended);
  else if (e.time().realtimeSinceStartup - lastWrite_ >= kWriteEverySeconds) {
    // Set before the write, so a failed attempt also waits the full interval before the next.
    lastWrite_ = e.time().realtimeSinceStartup;
    // Not made durable: it is there for a crash of the game, not of the machine.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(currentPath()).parent_path(), ec);
    const std::string path = currentPath();
    // Written under another name and then renamed, so a write that breaks off leaves the previous
    // copy whole.
    std::ofstream out(path + ".tmp", std::ios::binary | std::ios::trunc);
    out << eng::encodeRecording(tape.current());
    out.close();
    // Tested after close(), which flushes the last bytes and can itself fail.
    if (out) std::filesystem::rename(path + ".tmp", path, ec);
  }
}

void RunRecorder::onDestroy() {
  if (recording_) finish("quit");
}

void RunRecorder::markNow() {
  hud::MissionTracker* t = tracker.get();
  if (!t || !t->started()) return;
  const hud::GoalChoice& goal = t->goal();
  if (!goal.mover) return;
  eng::TapeMark m;
  const eng::Vec3 p = goal.mover->position();
  m.x = p.x;
  m.y = p.y;
  m.z = p.z;
  m.yaw = goal.mover->eulerAngles().y;
  m.playSeconds = float(t->elapsedSeconds());
  m.riding = goal.riding ? 1 : 0;
  if (auto d = t->distance()) {
    // The first distance measured becomes the run's scale; the 0.01 floor keeps the division below
    // from dividing by zero.
    if (firstDistance_ < 0) firstDistance_ = std::max(*d, 0.01f);
    // Starting 40 away, 10 left gives 0.75; moving off to 50 gives -0.25, which is clamped to 0.
    m.progress = std::clamp(1.0f - *d / firstDistance_, 0.0f, 1.0f);
  }
  eng::Engine& e = engine();
  if (!e.tape().mark(m) && !divergenceTold_) {
    divergenceTold_ = true;
    diverged_ = true;
    const int64_t at = e.tape().divergedAt();
    char where[96];
    std::snprintf(where, sizeof where, " (%s at %.2f, %.2f, %.2f)", goal.riding ? "car" : "player", p.x, p.y, p.z);
    e.log().error("Replay: the run went another way than it was recorded, at frame " + std::to_string(at) + where);
    e.trace().emit("replay", {{"diverged", at}});
  }
}

void RunRecorder::finish(const char* outcome) {
  // Cleared before anything can return, so neither update() nor onDestroy() finishes the same run
  // twice.
  recording_ = false;
  eng::Engine& e = engine();
  eng::Recording run = e.tape().finishRecording();
  if (run.frames.empty()) return;
  run.header.outcome = outcome;
  if (hud::MissionTracker* t = tracker.get()) run.header.playSeconds = float(t->elapsedSeconds());
  const ReplayShelf shelf(shelfFolder());
  std::string error;
  const std::string path = shelf.keep(run, error);
  std::error_code ec;
  // The error_code form does not throw; a run shorter than the write interval has no such file
  // yet.
  std::filesystem::remove(currentPath(), ec);
  eng::LogFile::setCrashNote("");
  if (path.empty()) {
    e.log().error("Replay: the run could not be kept: " + error);
    return;
  }
  // A path together with an error text means the run was kept but something else went wrong, hence
  // only a warning.
  if (!error.empty()) e.log().warning("Replay: " + error);
  e.log().info("Replay: " + std::string(outcome) + " run of level " + std::to_string(run.header.level + 1) +
               " kept as " + path + " (" + std::to_string(run.frames.size()) + " frames)");
  e.trace().emit("replay", {{"kept", path}, {"outcome", outcome}, {"frames", int64_t(run.frames.size())}});
}

}  // namespace game::replay
