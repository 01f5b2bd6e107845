/*
 * Opens the store page built from the application's identifier, or does nothing when no engine is
 * active.
 */
#include "game/services/ads/ZKNativeRateUs.h"

#include "engine/core/Engine.h"

void ZKNativeRateUs::openNativeRateUs() {
  eng::Engine* engine = eng::Engine::active();
  if (!engine) return;
  engine->app().openUrl("market://details?id=" + engine->app().identifier());
}
