#pragma once
// Records every level run, from the gameplay scene's first frame (the objective's OK is one of
// its presses) to the level's end: what the player did, frame by frame, and where they were every
// few frames. The run goes to the data folder's shelf when it ends, however it ends, and is
// written as it goes to the shelf's current-run file, which a crash leaves behind for the report.
// While a recording plays, the same marks check that the replay goes the way the run went.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class GTGamePlayUIManager;

namespace game::hud {
class MissionTracker;
}

namespace game::replay {

class RunRecorder : public eng::Component {
 public:
  /// A mark every this many frames: a tenth of a second at 60 fps.
  static constexpr uint32_t kMarkEveryFrames = 6;
  /// The run so far is written out this often, real seconds.
  static constexpr double kWriteEverySeconds = 2.0;

  eng::Ref<hud::MissionTracker> tracker;
  eng::Ref<GTGamePlayUIManager> screens;
  /// Hash of the campus data the level is played in.
  uint64_t contentHash = 0;

  void awake() override;
  void update() override;
  void onDestroy() override;

  /// While a recording plays: the replay went another way than the run (told once in the log).
  bool diverged() const { return diverged_; }
  /// The shelf's folder in the data folder.
  std::string shelfFolder() const;
  /// The run being played, written as it goes beside the log: what a crash report points to.
  std::string currentPath() const;

 private:
  void markNow();
  void finish(const char* outcome);

  bool recording_ = false;
  double lastWrite_ = 0;
  float firstDistance_ = -1;
  bool divergenceTold_ = false;
  bool diverged_ = false;
};

/// Hash of a world's data (the campus file's bytes): a recording plays only in the world it was
/// made in.
uint64_t contentHashOf(const std::string& bytes);

}  // namespace game::replay
