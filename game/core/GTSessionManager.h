#pragma once
// The level chosen for the current run: how the menus tell the gameplay scene
// what to play. Memory only; a fresh run starts at level 0.
#include <cstdint>

class GTSessionManager {
 public:
  /// 0-based index of the selected level; the level runner adds one on completion (20 after the last).
  static inline int32_t _selectedLvl = 0;
};
