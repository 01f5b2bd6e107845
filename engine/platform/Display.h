#pragma once
// A window (or an off-screen surface) with an OpenGL context, the renderer that
// draws the engine's scene and interface into it, and the input it delivers.
#include <memory>
#include <string>

namespace eng {

class Engine;

struct DisplaySettings {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  /// Render without a visible window (SDL's offscreen driver through EGL).
  bool offscreen = false;
  bool vsync = true;
  std::string title = "School Missions";
};

class Display {
 public:
  /// Opens the window and the renderer and adds the renderer to `engine` as a System.
  /// Returns null and sets `error` when no display can be opened.
  static std::unique_ptr<Display> create(Engine& engine, const DisplaySettings& settings, std::string& error);
  virtual ~Display() = default;

  /// Delivers pending window and input events to the engine (axes, buttons, pointer on the
  /// interface, focus as application pause, F11 fullscreen). False once the window was closed.
  virtual bool pumpEvents() = 0;
  /// Shows the frame the renderer drew during the last Engine::tick().
  virtual void present() = 0;
  /// Writes the last rendered frame as a PNG.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  /// "driver / GL_RENDERER" for logs and benchmarks.
  virtual std::string description() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
};

}  // namespace eng
