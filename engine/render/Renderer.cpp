#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/render/Font.h"
#include "engine/render/FrameTarget.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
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
  FrameTarget frame;        // the finished frame at window size
  // The 3D view when it renders below window size; two, used in turn, so a frame never
  // draws into the texture the previous frame's upscale may still be reading.
  FrameTarget scaledScene[2] = {FrameTarget(true), FrameTarget(true)};
  int scaledIndex = 0;
  GlProgram upscale;
  GLuint emptyVao = 0;
};

Renderer::Renderer(Engine& engine, const RendererSettings& settings, std::string& error)
    : engine_(engine), width_(std::max(1, settings.width)), height_(std::max(1, settings.height)) {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  glRenderer_ = name ? name : "unknown";
  if (epoxy_gl_version() < 33) {
    error = "renderer: OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
            std::to_string(epoxy_gl_version() % 10) + " (" + glRenderer_ + ")";
    return;
  }
  auto impl = std::make_unique<Impl>();
  std::string fontError;
  if (!impl->font.load(settings.fontPath, fontError))
    engine_.log().error("Renderer: " + fontError + "; signs show blank plates and interface text is not drawn");
  impl->atlas.build(impl->font);
  auto interfaceFace = [&](Font& f, GlyphAtlas& a, const std::string& path, int padding) -> const GlyphAtlas& {
    std::string faceError;
    if (f.load(path, faceError)) {
      a.build(f, 48, padding);
      return a;
    }
    engine_.log().error("Renderer: " + faceError + "; that interface text uses " + settings.fontPath);
    return impl->atlas;
  };
  const GlyphAtlas& body = interfaceFace(impl->uiFont, impl->uiAtlas, settings.uiFontPath, 6);
  const GlyphAtlas& display = interfaceFace(impl->displayFont, impl->displayAtlas, settings.displayFontPath, 9);
  if (!impl->scene.init(error) || !impl->ui.init(body, display, error) ||
      !impl->upscale.build("upscale", shaders::kUpscaleVertex, shaders::kUpscaleFragment, error)) {
    error = "renderer: " + error;
    impl->scene.release();
    impl->ui.release();
    impl->upscale.release();
    return;
  }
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
  for (FrameTarget& t : impl_->scaledScene) t.release();
  impl_->upscale.release();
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
  if (!m.frame.ensureSize(width_, height_)) {
    engine_.log().error("Renderer: cannot create a " + std::to_string(width_) + "x" + std::to_string(height_) +
                        " frame buffer");
    return;
  }
  const QualitySettings quality = QualitySettings::forLevel(engine_.app().qualityLevel());
  int sceneW = width_, sceneH = height_;
  bool scaled = quality.resolutionScale < 0.999f;
  if (scaled) {
    sceneW = std::max(1, int(std::lround(float(width_) * quality.resolutionScale)));
    sceneH = std::max(1, int(std::lround(float(height_) * quality.resolutionScale)));
    m.scaledIndex ^= 1;
    scaled = m.scaledScene[m.scaledIndex].ensureSize(sceneW, sceneH);
    if (!scaled) sceneW = width_, sceneH = height_;
  }

  auto collectStart = std::chrono::steady_clock::now();
  m.scene.collect(engine_);
  stats_.collectMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - collectStart).count();
  int draws = 0;
  FrameTarget& sceneTarget = scaled ? m.scaledScene[m.scaledIndex] : m.frame;
  sceneTarget.bind();
  if (Camera* camera = m.scene.visibleCamera())
    draws += m.scene.draw(*camera, sceneW, sceneH, quality);
  else
    ScenePass::clearEmpty();
  m.frame.bind();
  if (scaled) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    m.upscale.use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTarget.colorTexture());
    glBindVertexArray(m.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++draws;
  }
  if (uiSource_) draws += m.ui.draw(uiSource_(width_, height_), width_, height_);
  if (engine_.time().frameCount % 120 == 0) m.ui.textures().sweep();

  rendered_ = true;
  stats_.drawCalls = draws;
  stats_.instances = m.scene.instanceCount();
  stats_.staticVertices = m.scene.staticVertexCount();
  stats_.staticRebuilds = m.scene.staticRebuilds();
  stats_.sceneWidth = sceneW;
  stats_.sceneHeight = sceneH;
  stats_.submitMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Renderer::presentToWindow(int width, int height) {
  if (!impl_ || !rendered_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame.framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, impl_->frame.width(), impl_->frame.height(), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    impl_->frame.width() == width && impl_->frame.height() == height ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!impl_ || !rendered_) return false;
  width = impl_->frame.width();
  height = impl_->frame.height();
  const size_t row = size_t(width) * 4;
  rgba.resize(row * size_t(height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->frame.framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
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
