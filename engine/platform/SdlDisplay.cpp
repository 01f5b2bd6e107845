#include "engine/platform/SdlDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/Engine.h"

namespace eng {

void Display::holdDriverUntilExit() {
  // A function-local static runs this once, however often it is called. Neither start is ever
  // matched by a quit or unload, so SDL's use counts stay above zero when displays close. The GL
  // library can load only once video has started, hence the order.
  static const bool held = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)held;
}

std::unique_ptr<Display> Display::create(Engine& engine, const DisplaySettings& settings, std::string& error) {
  return SdlDisplay::open(engine, settings, error);
}

namespace {

/// Sets an environment variable for the duration of SDL's video start-up only, so an
/// off-screen display does not make every later window in the process off-screen too.
class ScopedEnv {
 public:
  // A null `value` leaves the variable as it is. `name` is kept as a pointer and must outlive the
  // object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied, because the text `getenv` points to may change once `setenv` runs.
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value) setenv(name, value, 1);
  }
  ~ScopedEnv() {
    // A variable that was absent is removed again rather than left empty.
    if (previous_)
      setenv(name_, previous_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The monitor showing most of a window at (x, y), or -1 when none shows enough of it: a
// window remembered on a monitor that has since gone would open where nobody sees it.
int monitorUnder(int x, int y, int width, int height) {
  const SDL_Rect window{x, y, width, height};
  int best = -1, bestArea = 0;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds, overlap;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&window, &bounds, &overlap) &&
        overlap.w >= 64 && overlap.h >= 64 && overlap.w * overlap.h > bestArea)
      best = i, bestArea = overlap.w * overlap.h;
  }
  return best;
}

// What a window on `monitor` can show: the monitor (or, for a remembered size, the part of it
// panels leave free). A larger window costs its whole framebuffer and shows only a corner.
void fitMonitor(int monitor, bool usableOnly, int& width, int& height) {
  SDL_Rect area;
  const int got = usableOnly ? SDL_GetDisplayUsableBounds(monitor, &area) : SDL_GetDisplayBounds(monitor, &area);
  if (got != 0 || area.w <= 0 || area.h <= 0) return;
  width = std::min(width, area.w);
  height = std::min(height, area.h);
}

// Asks for the next window's context: desktop 3.3 core, or ES 3.0 through EGL (an X server's
// GLX could give ES too, but EGL is what phones and the off-screen driver use). SDL picks the
// GL library when the first GL window opens, so this comes before the window.
void requestContext(bool es) {
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, es ? "1" : "0");
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

}  // namespace

std::unique_ptr<Display> SdlDisplay::open(Engine& engine, const DisplaySettings& settings, std::string& error) {
  {
    // The offscreen driver renders through EGL with no X server or Wayland compositor.
    ScopedEnv driver("SDL_VIDEODRIVER", settings.offscreen ? "offscreen" : nullptr);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start SDL video: ") + SDL_GetError();
      return nullptr;
    }
  }
  Uint32 subsystems = SDL_INIT_VIDEO;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) subsystems |= SDL_INIT_GAMECONTROLLER;
  std::unique_ptr<SdlDisplay> d(new SdlDisplay(engine, subsystems));
  d->offscreen_ = settings.offscreen;
  d->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "unknown";

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int width = std::max(1, settings.width), height = std::max(1, settings.height);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, monitor = 0;
  if (settings.x && settings.y) {
    if (const int under = monitorUnder(*settings.x, *settings.y, width, height); under >= 0)
      x = *settings.x, y = *settings.y, monitor = under;
  }
  // The off-screen surface has no monitor to fit: its size is the picture a test asked for.
  if (!settings.offscreen) fitMonitor(monitor, settings.sizeRemembered, width, height);
  // Desktop 3.3 core unless ES was asked for; ES 3.0 when the driver has no core context. The
  // renderer keeps to what both have, so either draws the same game.
  for (bool es : {settings.gles, true}) {
    requestContext(es);
    d->window_ = SDL_CreateWindow(settings.title.c_str(), x, y, width, height, flags);
    if (!d->window_) {
      error = "cannot open a window (" + d->driver_ + " video driver): " + SDL_GetError();
      return nullptr;
    }
    d->context_ = SDL_GL_CreateContext(d->window_);
    if (d->context_) break;
    error = std::string("cannot create an OpenGL ") + (es ? "ES 3.0" : "3.3 core") + " context (" + d->driver_ +
            " video driver): " + SDL_GetError();
    // A window made for one kind of context does not take the other; closing it lets SDL load
    // the other kind's library for the next.
    SDL_DestroyWindow(d->window_);
    d->window_ = nullptr;
    if (es) return nullptr;
    engine.log().warning("Display: " + error + "; trying OpenGL ES 3.0");
  }
  d->fullscreen_ = settings.fullscreen;
  // Started fullscreen, the windowed placement is the one asked for, fitted; a centred one has
  // no coordinates yet, and is written as the centre of its monitor so it is not kept as such.
  d->windowed_ = {x, y, width, height, false};
  if (SDL_Rect bounds; x == int(SDL_WINDOWPOS_CENTERED) && SDL_GetDisplayBounds(monitor, &bounds) == 0)
    d->windowed_.x = bounds.x + (bounds.w - width) / 2, d->windowed_.y = bounds.y + (bounds.h - height) / 2;
  if (!settings.fullscreen) d->windowed_ = d->windowedNow();
  SDL_GL_MakeCurrent(d->window_, d->context_);
  if (settings.offscreen || !settings.vsync)
    SDL_GL_SetSwapInterval(0);
  else if (SDL_GL_SetSwapInterval(-1) != 0)  // adaptive where the driver has it
    SDL_GL_SetSwapInterval(1);
  d->updateSizes();

  RendererSettings rs;
  rs.fontPath = settings.fontPath;
  rs.width = d->drawableWidth_;
  rs.height = d->drawableHeight_;
  auto renderer = std::make_unique<Renderer>(engine, rs, error);
  if (!renderer->gpuReady()) return nullptr;
  d->renderer_ = renderer.get();
  engine.addSystem(std::move(renderer));
  engine.log().info("Display: " + d->description() + (settings.offscreen ? " (off-screen)" : "") + ", " +
                    std::to_string(d->drawableWidth_) + "x" + std::to_string(d->drawableHeight_));
  return d;
}

SdlDisplay::~SdlDisplay() {
  // GL objects go first, while the context is there to free them, then the context, then its
  // window. The engine may have destroyed the renderer already, and a failed `open` may have left
  // any of the three unset.
  if (Renderer* r = renderer_.get()) r->releaseGpu();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(subsystems_);
}

void SdlDisplay::updateSizes() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  // Falls back to the window size when SDL reports no usable drawable size.
  if (drawableWidth_ <= 0 || drawableHeight_ <= 0) drawableWidth_ = ww, drawableHeight_ = wh;
  input_.setSizes(ww, wh, drawableWidth_, drawableHeight_);
  if (Renderer* r = renderer_.get()) r->setSize(drawableWidth_, drawableHeight_);
}

bool SdlDisplay::pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (input_.handle(e)) {
      // The loop goes on after a quit so the rest of the queue is still handled. `closed_` is not
      // reset, so later calls return false too.
      case InputRouter::Action::Quit: closed_ = true; break;
      case InputRouter::Action::ToggleFullscreen: setFullscreen(!fullscreen_); break;
      case InputRouter::Action::Resized: updateSizes(); break;
      case InputRouter::Action::None: break;
    }
  }
  // Runs after the queue is empty, so the look axes get the whole batch's motion as one value.
  input_.finishPump();
  return !closed_;
}

WindowPlacement SdlDisplay::windowedNow() const {
  WindowPlacement p;
  SDL_GetWindowPosition(window_, &p.x, &p.y);
  SDL_GetWindowSize(window_, &p.width, &p.height);
  return p;
}

WindowPlacement SdlDisplay::placement() const {
  // While fullscreen, the live size is the desktop's, so the saved placement is returned instead.
  WindowPlacement p = fullscreen_ ? windowed_ : windowedNow();
  p.fullscreen = fullscreen_;
  return p;
}

void SdlDisplay::setFullscreen(bool fullscreen) {
  // Saved before the switch, and only when coming from a window: a second call with true would
  // otherwise store the fullscreen size.
  if (fullscreen && !fullscreen_) windowed_ = windowedNow();
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    engine_.log().warning(std::string("Display: cannot change fullscreen: ") + SDL_GetError());
    return;
  }
  // Set only after SDL agreed, so a failed switch leaves the flag matching the window.
  fullscreen_ = fullscreen;
  updateSizes();
}

void SdlDisplay::present() {
  if (Renderer* r = renderer_.get()) r->presentToWindow(drawableWidth_, drawableHeight_);
  SDL_GL_SwapWindow(window_);
}

bool SdlDisplay::screenshot(const std::string& path, std::string& error) {
  Renderer* r = renderer_.get();
  std::vector<uint8_t> pixels;
  int w = 0, h = 0;
  // A destroyed renderer and a frame that cannot be read give the same error.
  if (!r || !r->readFrame(pixels, w, h)) {
    error = "no frame has been rendered yet";
    return false;
  }
  // Four bytes per pixel with no padding between rows, so a row takes `w * 4` bytes.
  if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string SdlDisplay::description() const {
  Renderer* r = renderer_.get();
  return driver_ + " / " + (r ? r->glContext() + " / " + r->glRenderer() : std::string("no renderer"));
}

}  // namespace eng
