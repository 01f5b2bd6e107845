#pragma once
// A window (or an off-screen surface) with an OpenGL context, the renderer that
// draws the engine's scene and interface into it, and the input it delivers.
//
// Typical loop:
//   auto display = eng::Display::create(engine, settings, error);
//   while (display->pumpEvents() && !engine.app().quitRequested()) { engine.tick(); display->present(); }
// The Display and the Engine may be destroyed in either order: closing the display first
// frees the renderer's GL objects while the context still exists.
#include <memory>
#include <optional>
#include <string>

namespace eng {

class Engine;
class Renderer;
struct PointerSink;

struct DisplaySettings {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  /// Window position on the desktop; absent, or on no connected monitor: centred.
  std::optional<int> x, y;
  /// The size is one remembered from an earlier run rather than asked for now: it is kept
  /// inside the monitor's usable area (clear of panels) instead of only inside the monitor.
  bool sizeRemembered = false;
  /// Render without a visible window (SDL's offscreen driver through EGL).
  bool offscreen = false;
  bool vsync = true;
  /// Draw with OpenGL ES 3.0 (SDL's ES profile over EGL) rather than desktop OpenGL 3.3 core.
  /// Without it, a driver that has no 3.3 core context gets ES 3.0 all the same.
  bool gles = false;
  std::string title = "School Missions";
  /// Font for signs and interface text.
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

/// Where a window stands on the desktop when not fullscreen (screen coordinates), and
/// whether it is fullscreen now.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool fullscreen = false;
};

class Display {
 public:
  /// Opens the window and the renderer and adds the renderer to `engine` as a System.
  /// Returns null and sets `error` when no display can be opened.
  static std::unique_ptr<Display> create(Engine& engine, const DisplaySettings& settings, std::string& error);
  /// Keeps the video system and its GL driver loaded until the process ends, whatever displays
  /// close. Leak-checking builds call it: a driver unloaded before the check leaves allocations
  /// the checker can no longer attribute, and it reports them as the program's.
  static void holdDriverUntilExit();
  virtual ~Display() = default;

  /// Delivers pending window and input events to the engine (axes, buttons, pointer on the
  /// interface, focus as application pause, F11 fullscreen). False once the window was closed.
  virtual bool pumpEvents() = 0;
  /// Shows the frame the renderer drew during the last Engine::tick().
  virtual void present() = 0;
  /// Writes the last rendered frame as a PNG.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  /// "driver / context / GL_RENDERER" for logs and benchmarks ("x11 / OpenGL ES 3.0 Mesa ... / llvmpipe ...").
  virtual std::string description() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;

  /// Receives left-button and touch presses; null (the default) drops them. Not owned.
  virtual void setPointerSink(PointerSink* sink) = 0;
  virtual void setFullscreen(bool fullscreen) = 0;
  virtual bool fullscreen() const = 0;
  /// The window's windowed position and size (kept while fullscreen), for the next start.
  virtual WindowPlacement placement() const = 0;
  /// The renderer this display added to the engine (null once the engine destroyed it).
  virtual Renderer* renderer() const = 0;
};

}  // namespace eng
