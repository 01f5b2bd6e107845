/*
 * Lowers the picture quality during play once the guard reports a slow window. The component
 * gathers the state of each frame and applies the result, while the guard keeps the timing and the
 * one-time latch.
 */
#include "game/ui/menus/PlayQuality.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "game/ui/menus/GTSettings.h"

bool PlayQualityGuard::frame(double now, bool inPlay, int quality, bool playerChoseHigh, bool resolutionAtLowest) {
  if (!inPlay) {
    watch_.interrupt();
    return false;
  }
  const bool slow = watch_.frame(now);
  // A slow window that fails one of these conditions is simply spent: the latch stays open, and a
  // later window must be slow again to cause the drop.
  if (!slow || dropped_ || quality <= 0 || playerChoseHigh || !resolutionAtLowest) return false;
  dropped_ = true;
  return true;
}

void GTPlayQuality::update() {
  eng::Engine& e = engine();
  // Nothing is drawn in a headless run (tests, benchmarks, the bots), so its frame rate says
  // nothing about the picture.
  if (e.app().headless()) return;
  const eng::Object* display = playDisplay.get();
  // A time scale of 0 counts as held play even while the display is up.
  const bool inPlay = display && display->activeInHierarchy() && e.timeScale() > 0;
  const bool choseHigh = e.prefs().getInt("QualityLevel", 0) == GTSettings::kHighStoredQuality;
  if (!guard_.frame(e.time().realtimeSinceStartup, inPlay, e.app().qualityLevel(), choseHigh,
                    e.app().renderScaleAtLowest()))
    return;
  e.log().info("Play runs at about " + std::to_string(int(std::lround(guard_.lastFps()))) +
               " frames a second at the lowest resolution, under 30: using low quality for the rest of this run");
  e.app().setQualityLevel(0);
  if (notify) notify(kLoweredNotice);
}
