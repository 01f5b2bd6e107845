#pragma once
// Draws the interface's draw list over the frame, back to front with alpha
// blending: anti-aliased rounded rectangles and soft shadows, pictures, and
// distance-field text in two faces with outlines, batched into as few draws as
// the picture and face changes allow. Internal to engine/render.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/UiDraw.h"

namespace eng::render {

class UiPass {
 public:
  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  /// `body` sets ordinary text, `display` titles (UiFont::Display); both must outlive the pass.
  [[nodiscard]] bool init(const GlyphAtlas& body, const GlyphAtlas& display, std::string& error);
  /// Draws `list` on the bound framebuffer of `width` x `height` pixels; returns the draw calls.
  int draw(const UiDrawList& list, int width, int height);
  TextureCache& textures() { return textures_; }
  void release();

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t color[4];
    float localX, localY, halfWidth, halfHeight;
    float radius, mode, softness, threshold;
  };
  struct Face {
    const GlyphAtlas* atlas = nullptr;
    GLuint texture = 0;
  };
  void addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t top[4],
               const uint8_t bottom[4], const ScreenRect& shape, float radius, float mode, float softness = 0,
               float threshold = 0.5f);
  void addText(const UiDrawCommand& cmd, const Face& face, const uint8_t color[4]);
  int flush(GLuint image, GLuint glyphs);

  Face faces_[2];
  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, whiteTexture_ = 0;
  size_t vboBytes_ = 0, indexQuads_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<GlyphQuad> glyphs_;
  TextureCache textures_;
};

}  // namespace eng::render
