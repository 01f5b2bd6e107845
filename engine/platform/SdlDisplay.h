#pragma once
// The Display on SDL2: a window (or SDL's offscreen surface) with an OpenGL 3.3 core
// context, the renderer added to the engine, and SDL's events routed to the engine.
// Internal to engine/platform; everyone else uses Display.
#include <SDL2/SDL.h>

#include "engine/core/Ref.h"
#include "engine/platform/Display.h"
#include "engine/platform/InputRouter.h"
#include "engine/render/Renderer.h"

namespace eng {

class SdlDisplay final : public Display {
 public:
  static std::unique_ptr<Display> open(Engine& engine, const DisplaySettings& settings, std::string& error);
  ~SdlDisplay() override;

  bool pumpEvents() override;
  void present() override;
  bool screenshot(const std::string& path, std::string& error) override;
  std::string description() const override;
  int width() const override { return drawableWidth_; }
  int height() const override { return drawableHeight_; }
  void setPointerSink(PointerSink* sink) override { input_.setPointerSink(sink); }
  void setFullscreen(bool fullscreen) override;
  bool fullscreen() const override { return fullscreen_; }
  WindowPlacement placement() const override;
  Renderer* renderer() const override { return renderer_.get(); }

 private:
  SdlDisplay(Engine& engine, Uint32 subsystems) : engine_(engine), input_(engine), subsystems_(subsystems) {}
  void updateSizes();
  /// Live position and size of the window when it is not fullscreen.
  WindowPlacement windowedNow() const;

  Engine& engine_;
  InputRouter input_;
  Uint32 subsystems_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  Ref<Renderer> renderer_;
  std::string driver_;
  bool offscreen_ = false;
  bool fullscreen_ = false;
  /// The placement the window had before it went fullscreen.
  WindowPlacement windowed_;
  bool closed_ = false;
  int drawableWidth_ = 0, drawableHeight_ = 0;
};

}  // namespace eng
