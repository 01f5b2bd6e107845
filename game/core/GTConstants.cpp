#include "game/core/GTConstants.h"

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
