#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/render/DynamicResolution.h"
#include "engine/render/Font.h"
#include "engine/render/FrameTarget.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/PassTimer.h"
#include "engine/render/ScenePass.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiPass.h"

namespace eng {

using namespace render;

struct Renderer::Impl {
  Font font;
  GlyphAtlas atlas;
  ScenePass scene{font};
  // The interface's own faces (see RendererSettings), each falling back to `atlas`.
  Font uiFont, displayFont;
  GlyphAtlas uiAtlas, displayAtlas;
  UiPass ui;
  // A copy of the finished frame for screenshots taken after it went to the window; made
  // only when one is asked for.
  FrameTarget frame;
  // The 3D view when a pass reads it after (an upscale below window size, edge smoothing).
  // One is enough: GL orders a frame's drawing into it after the previous frame's reads.
  // Made when a quality first needs it and freed when one that does not is chosen.
  FrameTarget scaledScene{true};
  // Compiled when first needed; a failed one is not retried every frame.
  GlProgram upscale, fxaa;
  bool postFailed = false;
  GLuint emptyVao = 0;
  PassTimer timer;
  DynamicResolution resolution;
  bool dynamicResolution = false;
  int resolutionQuality = -1;
  std::chrono::steady_clock::time_point lastFrame;
};

Renderer::Renderer(Engine& engine, const RendererSettings& settings, std::string& error)
    : engine_(engine), width_(std::max(1, settings.width)), height_(std::max(1, settings.height)) {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  glRenderer_ = name ? name : "unknown";
  glContext_ = render::glContextName();
  if (!render::glVersionEnough(error)) {
    error += " (" + glRenderer_ + ")";
    return;
  }
  auto impl = std::make_unique<Impl>();
  std::string fontError;
  if (!impl->font.load(settings.fontPath, fontError))
    engine_.log().error("Renderer: " + fontError + "; signs show blank plates and interface text is not drawn");
  auto interfaceFace = [&](Font& f, GlyphAtlas& a, const std::string& path, int padding) -> GlyphAtlas& {
    std::string faceError;
    if (f.load(path, faceError)) {
      a.build(f, 48, padding);
      return a;
    }
    engine_.log().error("Renderer: " + faceError + "; that interface text uses " + settings.fontPath);
    // The sign font's own atlas, made only for a face that is missing.
    if (impl->atlas.empty()) impl->atlas.build(impl->font);
    return impl->atlas;
  };
  GlyphAtlas& body = interfaceFace(impl->uiFont, impl->uiAtlas, settings.uiFontPath, 6);
  GlyphAtlas& display = interfaceFace(impl->displayFont, impl->displayAtlas, settings.displayFontPath, 9);
  if (!impl->scene.init(error) || !impl->ui.init(body, display, error)) {
    error = "renderer: " + error;
    impl->scene.release();
    impl->ui.release();
    return;
  }
  // The interface draws from the GPU's copies; layout needs only the glyphs' metrics.
  body.dropPixels();
  display.dropPixels();
  glGenVertexArrays(1, &impl->emptyVao);
  impl_ = std::move(impl);
  ViewCapture::setActive(this);
}

Renderer::~Renderer() { releaseGpu(); }

void Renderer::releaseGpu() {
  if (ViewCapture::active() == this) ViewCapture::setActive(nullptr);
  if (!impl_) return;
  impl_->scene.release();
  impl_->ui.release();
  impl_->frame.release();
  impl_->scaledScene.release();
  impl_->upscale.release();
  impl_->fxaa.release();
  if (impl_->emptyVao) glDeleteVertexArrays(1, &impl_->emptyVao);
  impl_.reset();
}

void Renderer::setSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void Renderer::render() {
  if (!impl_) return;
  auto start = std::chrono::steady_clock::now();
  Impl& m = *impl_;
  if (m.dynamicResolution) {
    // Frame to frame on the wall clock: what the player waits for, the swap included.
    const int level = engine_.app().qualityLevel();
    if (level != m.resolutionQuality) m.resolution.reset(), m.resolutionQuality = level;
    else if (m.lastFrame.time_since_epoch().count())
      m.resolution.frame(std::chrono::duration<double>(start - m.lastFrame).count());
    m.lastFrame = start;
    engine_.app().setRenderScale(m.resolution.scale(), m.resolution.lowestIsNotEnough());
  }
  auto collectStart = std::chrono::steady_clock::now();
  m.scene.collect(engine_);
  stats_.collectMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - collectStart).count();
  const int draws = drawFrame(false);
  const std::string gpuError = m.scene.takeError();
  if (!gpuError.empty()) engine_.log().error("Renderer: " + gpuError);
  if (draws < 0) return;
  if (engine_.time().frameCount % 120 == 0) m.ui.textures().sweep();

  rendered_ = true;
  presented_ = false;
  stats_.drawCalls = draws;
  stats_.instances = m.scene.instanceCount();
  stats_.staticVertices = m.scene.staticVertexCount();
  stats_.staticRebuilds = m.scene.staticRebuilds();
  stats_.staticChunks = m.scene.staticChunkCount();
  stats_.staticChunksDrawn = m.scene.staticChunksDrawn();
  stats_.staticChunksHidden = m.scene.staticChunksHidden();
  stats_.staticTrianglesDrawn = m.scene.staticTrianglesDrawn();
  stats_.movingTrianglesDrawn = m.scene.movingTrianglesDrawn();
  stats_.occlusionMilliseconds = m.scene.aoMilliseconds();
  stats_.staticBuildMilliseconds = m.scene.staticBuildMilliseconds();
  stats_.occlusionSource = int(m.scene.aoSource());
  stats_.campusShadowDraws = m.scene.shadowCampusDraws();
  stats_.submitMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int Renderer::drawFrame(bool intoCopy) {
  Impl& m = *impl_;
  // Straight into the window's back buffer: a full-screen copy would cost a large share of
  // a software-rendered frame. The copy target serves screenshots after the swap.
  if (intoCopy && !m.frame.ensureSize(width_, height_)) {
    engine_.log().error("Renderer: cannot create a " + std::to_string(width_) + "x" + std::to_string(height_) +
                        " frame buffer");
    return -1;
  }
  auto bindFinal = [&] {
    if (intoCopy) {
      m.frame.bind();
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, width_, height_);
    }
  };
  const QualitySettings quality = QualitySettings::forLevel(engine_.app().qualityLevel());
  int sceneW = width_, sceneH = height_;
  // A screenshot's copy draws the frame the window got, at its scale.
  const float resolution = quality.resolutionScale * (m.dynamicResolution ? m.resolution.scale() : 1.0f);
  const bool scaled = resolution < 0.999f;
  if (scaled) {
    sceneW = std::max(1, int(std::lround(float(width_) * resolution)));
    sceneH = std::max(1, int(std::lround(float(height_) * resolution)));
  }
  const GlProgram* program = nullptr;
  if (scaled || quality.antialias) {
    program = postProgram(scaled);
    if (program && !m.scaledScene.ensureSize(sceneW, sceneH)) program = nullptr;
  }
  const bool post = program != nullptr;
  if (!post) {
    sceneW = width_, sceneH = height_;
    m.scaledScene.release();
  }

  int draws = 0;
  // Only the frame that goes to the window is timed: a screenshot's copy would count it twice.
  PassTimer* timer = intoCopy ? nullptr : &m.timer;
  m.scene.setTimer(timer);
  if (timer) timer->beginFrame();
  FrameTarget& sceneTarget = m.scaledScene;
  if (post)
    sceneTarget.bind();
  else
    bindFinal();
  if (Camera* camera = m.scene.visibleCamera())
    draws += m.scene.draw(*camera, sceneW, sceneH, quality);
  else
    ScenePass::clearEmpty();
  if (post) {
    bindFinal();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    program->use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.colorTexture());
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++draws;
  }
  if (timer) timer->end(FramePass::Post);
  if (uiSource_) draws += m.ui.draw(uiSource_(width_, height_), width_, height_);
  if (timer) {
    timer->end(FramePass::Interface);
    stats_.passMilliseconds = timer->last();
  }
  m.scene.setTimer(nullptr);
  stats_.sceneWidth = sceneW;
  stats_.sceneHeight = sceneH;
  return draws;
}

const GlProgram* Renderer::postProgram(bool upscale) {
  Impl& m = *impl_;
  GlProgram& program = upscale ? m.upscale : m.fxaa;
  if (program.id()) return &program;
  if (m.postFailed) return nullptr;
  std::string error;
  const bool ok = upscale ? program.build("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment, error)
                          : program.build("fxaa", shaders::kUpscaleVertex, shaders::kFxaaFragment, error);
  if (ok) return &program;
  // The view is then drawn straight at window size, unsmoothed; said once.
  m.postFailed = true;
  engine_.log().error("Renderer: " + error);
  return nullptr;
}

bool Renderer::countVisibleTriangles(size_t& staticVisible, size_t& movingVisible) {
  if (!impl_ || !rendered_) return false;
  const Camera* camera = impl_->scene.visibleCamera();
  if (!camera) return false;
  TriangleCount count;
  std::string error;
  if (!impl_->scene.countVisible(*camera, width_, height_, count, error)) {
    engine_.log().error("Renderer: " + error);
    return false;
  }
  staticVisible = count.staticVisible;
  movingVisible = count.movingVisible;
  return true;
}

void Renderer::setDynamicResolution(bool on) {
  if (!impl_) return;
  impl_->dynamicResolution = on;
  impl_->resolution.reset();
  impl_->resolutionQuality = -1;
  impl_->lastFrame = {};
  if (!on) engine_.app().setRenderScale(1.0f, false);
}

void Renderer::setViewCulling(bool on) {
  if (impl_) impl_->scene.setCulling(on);
}

static_assert(std::tuple_size_v<decltype(RenderStats::passMilliseconds)> == PassTimer::kPasses, "one figure per pass");

const char* Renderer::passName(size_t pass) {
  return pass < size_t(PassTimer::kPasses) ? render::passName(FramePass(pass)) : "?";
}

void Renderer::setPassTiming(bool on) {
  if (!impl_) return;
  impl_->timer.setEnabled(on);
  if (!on) stats_.passMilliseconds = {};
}

void Renderer::finish() const {
  if (impl_) glFinish();
}

void Renderer::presentToWindow(int, int) {
  // The frame is already in the window's back buffer; after the swap it is gone from there.
  if (rendered_) presented_ = true;
}

bool Renderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!impl_ || !rendered_) return false;
  // Once swapped, the window's copy is undefined: the same frame is drawn again off-screen.
  GLuint source = 0;
  if (presented_) {
    if (drawFrame(true) < 0) return false;
    source = impl_->frame.framebuffer();
  }
  width = width_;
  height = height_;
  const size_t row = size_t(width) * 4;
  rgba.resize(row * size_t(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  if (!source) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // A screenshot now and then does not justify keeping a whole frame's buffers.
  impl_->frame.release();
  // GL's rows start at the bottom.
  std::vector<uint8_t> swap(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &rgba[size_t(y) * row];
    uint8_t* b = &rgba[size_t(height - 1 - y) * row];
    std::copy(a, a + row, swap.begin());
    std::copy(b, b + row, a);
    std::copy(swap.begin(), swap.end(), b);
  }
  return true;
}

}  // namespace eng

namespace eng {

// ---- off-screen views (what the interface shows of the world: level thumbnails)

bool Renderer::captureView(const Camera& camera, int width, int height, Texture& out) {
  if (!impl_ || width <= 0 || height <= 0) return false;
  FrameTarget target;
  if (!target.ensureSize(width, height)) return false;
  impl_->scene.collect(engine_);
  target.bind();
  impl_->scene.draw(camera, width, height, QualitySettings::forLevel(engine_.app().qualityLevel()));
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> pixels(row * size_t(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  target.release();
  out.width = width;
  out.height = height;
  out.pixels.resize(pixels.size());
  for (int y = 0; y < height; ++y)  // GL's rows start at the bottom
    std::copy_n(&pixels[size_t(height - 1 - y) * row], row, &out.pixels[size_t(y) * row]);
  for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
  ++out.revision;
  return true;
}

}  // namespace eng
