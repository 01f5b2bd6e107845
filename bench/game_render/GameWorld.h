#pragma once
// The systems the game runs on, set up as the executable sets them up, with or without
// an off-screen display, and the steps that bring a level from its objective into play.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Display.h"

namespace eng {
class UiSystem;
}

namespace bench {

/// An engine on the virtual clock (one 1/60 s step per frame, so every run simulates the
/// same game) with the game's scenes registered and a scene "BenchEmpty" holding only a camera.
struct GameWorld {
  /// `probeUrl`: the connectivity probe the game's connection watch asks.
  explicit GameWorld(const std::string& probeUrl);

  /// Opens a 1280 x 720 off-screen display without vsync; false with `error` when it cannot.
  bool openDisplay(std::string& error);
  /// One frame: simulation, render and present.
  void frame();

  /// Loads the gameplay scene on `level` (0-based), waits for the typed objective, taps its
  /// OK and lets the camera settle. False with `error` when the level does not come into play.
  bool startLevel(int level, std::string& error);
  /// Loads the camera-only scene.
  void loadEmpty();

  eng::Engine engine;
  eng::UiSystem* ui = nullptr;
  std::unique_ptr<eng::Display> display;
};

}  // namespace bench
