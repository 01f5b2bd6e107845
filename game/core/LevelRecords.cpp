#include "game/core/LevelRecords.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefs.h"

// Stored settings hold integers, so the best time is kept in milliseconds. The
// longest plausible level is well under an hour; anything outside (0, 1 h] or a
// star count outside 1..3 is not something this code wrote and reads as none.
static constexpr int kMaxBestMilliseconds = 3600 * 1000;

std::string levelRecordBestKey(int levelIndex) { return "record." + std::to_string(levelIndex) + ".bestMs"; }
std::string levelRecordStarsKey(int levelIndex) { return "record." + std::to_string(levelIndex) + ".stars"; }

int starsForTime(float seconds, const StarThresholds& thresholds) {
  if (seconds <= thresholds.threeStars) return 3;
  if (seconds <= thresholds.twoStars) return 2;
  return 1;
}

LevelRecord levelRecord(const eng::Prefs& prefs, int levelIndex) {
  LevelRecord r;
  const int ms = prefs.getInt(levelRecordBestKey(levelIndex), 0);
  if (ms > 0 && ms <= kMaxBestMilliseconds) r.bestSeconds = float(ms) / 1000.f;
  const int stars = prefs.getInt(levelRecordStarsKey(levelIndex), 0);
  // Stars without a time cannot have been earned.
  if (r.bestSeconds && stars >= 1 && stars <= 3) r.stars = stars;
  return r;
}

LevelFinish recordLevelFinish(eng::Prefs& prefs, int levelIndex, float seconds, const StarThresholds& thresholds) {
  LevelFinish f;
  const LevelRecord old = levelRecord(prefs, levelIndex);
  f.previousBest = old.bestSeconds;
  if (!std::isfinite(seconds) || seconds < 0.f) seconds = 0.f;
  // A stored 0 would read back as "never finished": the shortest kept time is 1 ms.
  const int ms = std::clamp(int(std::lround(double(seconds) * 1000.0)), 1, kMaxBestMilliseconds);
  f.starsThisRun = starsForTime(seconds, thresholds);
  f.newBest = !old.bestSeconds || ms < std::lround(double(*old.bestSeconds) * 1000.0);
  f.record = old;
  if (f.newBest) {
    f.record.bestSeconds = float(ms) / 1000.f;
    prefs.setInt(levelRecordBestKey(levelIndex), ms);
  }
  if (f.starsThisRun > old.stars || f.newBest) {
    f.record.stars = std::max(old.stars, f.starsThisRun);
    prefs.setInt(levelRecordStarsKey(levelIndex), f.record.stars);
  }
  return f;
}
