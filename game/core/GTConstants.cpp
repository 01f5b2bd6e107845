/*
 * Reads the stored settings through the active engine on every call and caches nothing, so a
 * changed setting shows at the next call.
 */
#include "game/core/GTConstants.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"

namespace {

/// A missing engine reads as a fresh install: everything on.
int storedInt(const char* key) {
  eng::Engine* engine = eng::Engine::active();
  return engine ? engine->prefs().getInt(key, 0) : 0;
}

}  // namespace

bool GTConstants::IsSoundOn() { return storedInt(kKEYISSOUNDMUTE) == 0; }

bool GTConstants::IsMusicOn() { return storedInt(kKEYISMUSICMUTE) == 0; }

int GTConstants::MaxUnlockedLvl() {
  eng::Engine* engine = eng::Engine::active();
  if (!engine) return 0;
  const int stored = engine->prefs().getInt(kKEYMaxUnlockedLvl, 0);
  // A stored 25 yields 20. Only the returned value is held to the range; the stored one stays as
  // it is, so the warning repeats on each call until it is overwritten.
  const int held = std::clamp(stored, 0, kMaxUnlockedLvlLimit);
  if (held != stored)
    engine->log().warning("Stored setting " + std::string(kKEYMaxUnlockedLvl) + " is " + std::to_string(stored) +
                          ", outside 0.." + std::to_string(kMaxUnlockedLvlLimit) + "; " + std::to_string(held) +
                          " used");
  return held;
}
