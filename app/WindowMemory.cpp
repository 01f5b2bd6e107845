/*
 * Both functions open their own short-lived store on the same file, so the file is all they share.
 * Values are range-checked on reading, and a rejected size or position leaves the caller's
 * settings as they were.
 */
#include "app/WindowMemory.h"

#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Trace.h"

namespace app {

namespace {

constexpr int kMinSide = 64, kMaxSide = 16384, kMaxOffset = 65536;

std::string fileIn(const std::string& dataDir) { return dataDir + "/window"; }

// The window's own store: its writes are no game setting, so they stay out of the trace.
struct WindowStore {
  explicit WindowStore(eng::Log& log, const std::string& dataDir) : prefs(log, silent) { prefs.open(fileIn(dataDir)); }
  // Declared before prefs because members are built in declaration order and prefs takes it in its
  // constructor.
  eng::Trace silent;
  eng::Prefs prefs;
};

bool within(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

void applyRememberedWindow(eng::Log& log, const std::string& dataDir, const Options& options,
                           eng::DisplaySettings& settings) {
  WindowStore store(log, dataDir);
  const eng::Prefs& window = store.prefs;
  // Width and height count only as a pair: a stored 1280 by 20 fails the 64 minimum, so neither is
  // applied.
  if (!options.sizeGiven && window.hasKey("width") && window.hasKey("height")) {
    const int w = window.getInt("width"), h = window.getInt("height");
    if (within(w, kMinSide, kMaxSide) && within(h, kMinSide, kMaxSide))
      settings.width = w, settings.height = h, settings.sizeRemembered = true;
  }
  if (window.hasKey("x") && window.hasKey("y")) {
    const int x = window.getInt("x"), y = window.getInt("y");
    if (within(x, -kMaxOffset, kMaxOffset) && within(y, -kMaxOffset, kMaxOffset)) settings.x = x, settings.y = y;
  }
  // A missing entry, or one other than 1, turns fullscreen off.
  if (!options.fullscreen) settings.fullscreen = window.getInt("fullscreen", 0) == 1;
}

void rememberWindow(eng::Log& log, const std::string& dataDir, const eng::Display& display) {
  const eng::WindowPlacement p = display.placement();
  // Returning before the store opens keeps the previous entry whole, position and fullscreen
  // included.
  if (p.width < kMinSide || p.height < kMinSide) return;
  WindowStore store(log, dataDir);
  eng::Prefs& window = store.prefs;
  window.setInt("width", p.width);
  window.setInt("height", p.height);
  window.setInt("x", p.x);
  window.setInt("y", p.y);
  window.setInt("fullscreen", p.fullscreen ? 1 : 0);
}

}  // namespace app
