#pragma once
// The player's record per level: the best time and the stars it earned. Kept in
// the stored settings under keys of our own ("record.<level>.*"), which no other
// stored setting of the game starts with.
#include <optional>
#include <string>

namespace eng {
class Prefs;
}

/// One level's record; no best time means the level was never finished.
struct LevelRecord {
  std::optional<float> bestSeconds;  ///< seconds of scaled play time, from OK to the goal
  int stars = 0;                     ///< 0 (never finished) to 3
};

/// What finishing a level once changed.
struct LevelFinish {
  LevelRecord record;      ///< the record after this finish
  bool newBest = false;    ///< this time beat the stored best (or there was none)
  int starsThisRun = 0;    ///< stars this time earned on its own (1 to 3)
  std::optional<float> previousBest;  ///< the best time before this finish, if there was one
};

/// Per-level star thresholds in seconds: three stars at or under `threeStars`,
/// two at or under `twoStars`, else one.
struct StarThresholds {
  float threeStars = 0;
  float twoStars = 0;
};

/// Stars a finishing time earns; a finish always earns at least one.
int starsForTime(float seconds, const StarThresholds& thresholds);

/// The stored record of the 0-based `levelIndex`; a damaged stored value reads as none.
LevelRecord levelRecord(const eng::Prefs& prefs, int levelIndex);

/// Records a finish of `levelIndex` in `seconds` and writes it durably. The best
/// time only falls and the stars only rise.
LevelFinish recordLevelFinish(eng::Prefs& prefs, int levelIndex, float seconds, const StarThresholds& thresholds);

/// The stored-settings keys of one level's record (exposed for tests and tools).
std::string levelRecordBestKey(int levelIndex);
std::string levelRecordStarsKey(int levelIndex);
