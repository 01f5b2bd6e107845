#pragma once
// Draws the engine's scene and interface each frame with OpenGL (the only part of
// the program that knows it). Display::create makes one and adds it to the engine as
// a System; its render() hook runs inside Engine::tick().
//
// Each frame: the camera that shows (every camera fills the screen and clears it, so of
// the enabled cameras on active objects only the highest `depth` is visible; the main
// camera wins ties) renders the 3D view at the quality level's resolution scale, then the
// interface's draw list goes on top at full resolution. The frame is drawn straight into
// the window's back buffer; readFrame() reads it there before the swap and draws the same
// frame again off-screen after it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/ui/UiDraw.h"
#include "engine/ui/ViewCapture.h"

namespace eng {

class Engine;
namespace render {
class GlProgram;
}

struct RendererSettings {
  /// TrueType font for signs and interface text; a missing file logs one error line and
  /// leaves signs as blank plates and interface text undrawn.
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  /// The interface's faces: body text (fonts-lato) and titles (fonts-comfortaa, rounded). A
  /// missing one logs one line and sets that text in `fontPath` instead.
  std::string uiFontPath = "/usr/share/fonts/truetype/lato/Lato-Bold.ttf";
  std::string displayFontPath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
  int width = 1280;
  int height = 720;
};

/// Figures of the last frame, for benchmarks and tests.
struct RenderStats {
  int drawCalls = 0;
  /// Dynamic mesh instances (moving meshes, body parts, sign plates).
  size_t instances = 0;
  size_t staticVertices = 0;
  /// Pieces the static geometry is cut into, and how many of them the last frame drew.
  size_t staticChunks = 0, staticChunksDrawn = 0;
  /// Chunks in the last frame's view that it skipped as hidden behind solid static walls,
  /// and the static triangles it drew.
  size_t staticChunksHidden = 0, staticTrianglesDrawn = 0;
  /// Moving triangles (people, the car, props, sign plates) the last frame drew.
  size_t movingTrianglesDrawn = 0;
  /// Times the merged static geometry was rebuilt since start.
  int staticRebuilds = 0;
  /// Wall time of render() on the CPU, milliseconds (collection and command submission;
  /// under Mesa's software rasteriser this includes the vertex stage, which runs on the
  /// calling thread).
  double submitMilliseconds = 0;
  /// The part of it spent walking the scene and merging moving meshes, milliseconds.
  double collectMilliseconds = 0;
  /// Size the 3D view rendered at, pixels.
  int sceneWidth = 0, sceneHeight = 0;
  /// The last static rebuild's ambient occlusion: milliseconds to bake or load it, and
  /// where it came from (0 baked, 1 memory, 2 the cache file).
  double occlusionMilliseconds = 0;
  /// The whole last static rebuild, occlusion included, milliseconds.
  double staticBuildMilliseconds = 0;
  int occlusionSource = 0;
  /// Times the campus shadow map was drawn since start (once per static set and sun).
  int campusShadowDraws = 0;
  /// With setPassTiming on: milliseconds each pass of the last frame took on the GPU, in the
  /// order the renderer runs them (see passNames()); zeros otherwise.
  std::array<double, 7> passMilliseconds{};
};

class Renderer : public System, public ViewCapture {
 public:
  /// Needs the GL context current and loaded. `error` is set (and gpuReady() false) when
  /// the shaders or buffers cannot be made; the renderer then draws nothing.
  Renderer(Engine& engine, const RendererSettings& settings, std::string& error);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Where the interface comes from: called once per frame with the screen size in pixels.
  void setUiSource(std::function<UiDrawList(int width, int height)> source) { uiSource_ = std::move(source); }
  /// Size of the window's drawable area, pixels.
  void setSize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void render() override;
  /// Called just before the window's swap, with the window's drawable size.
  void presentToWindow(int width, int height);
  /// Renders `camera`'s view of the scene as it stands into `out`, off-screen (level thumbnails).
  bool captureView(const Camera& camera, int width, int height, Texture& out) override;
  /// The last frame as RGBA8, top row first; false before the first frame.
  bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);

  /// Counts the static and moving triangles that own a pixel of the last collected frame's
  /// view at window size, into `staticVisible` and `movingVisible` (benchmarks: it stalls the
  /// GPU and draws the scene again). False when there is no camera or the driver cannot count.
  bool countVisibleTriangles(size_t& staticVisible, size_t& movingVisible);
  /// On lets the 3D view's resolution follow the frame time (the window's real-time play);
  /// off (the default: tests, benchmarks, screenshots) draws at the quality level's own.
  void setDynamicResolution(bool on);
  /// Off draws the static geometry whole instead of only what the camera may see, so tests
  /// can compare the two pictures.
  void setViewCulling(bool on);
  /// Waits until the GPU has done everything asked of it so far (benchmarks time whole frames).
  void finish() const;
  /// On waits for the GPU after every pass of each frame and books its time in
  /// stats().passMilliseconds: for benchmarks, as the waits slow the frame.
  void setPassTiming(bool on);
  /// Names of the passes in stats().passMilliseconds.
  static const char* passName(size_t pass);
  const RenderStats& stats() const { return stats_; }
  /// GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256 bits)" under Mesa's software rasteriser).
  const std::string& glRenderer() const { return glRenderer_; }
  /// The context's kind and version ("OpenGL ES 3.0 Mesa 22.3.6", "OpenGL 4.5 (Core Profile) ...").
  const std::string& glContext() const { return glContext_; }
  bool gpuReady() const { return impl_ != nullptr; }
  /// Frees every GL object while the context still exists; the renderer draws nothing after.
  void releaseGpu();
  const Lifetime& lifetime() const { return lifetime_; }

 private:
  struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
  std::function<UiDrawList(int, int)> uiSource_;
  int width_, height_;
  /// Draws the collected frame into the window, or with `intoCopy` into the off-screen copy;
  /// the number of draw calls, -1 when the copy cannot be made.
  int drawFrame(bool intoCopy);
  /// The upscale or the edge-smoothing program, compiled on first use; null when it does not compile.
  const render::GlProgram* postProgram(bool upscale);
  bool rendered_ = false, presented_ = false;
  RenderStats stats_;
  std::string glRenderer_, glContext_;
  Lifetime lifetime_;
};

}  // namespace eng
