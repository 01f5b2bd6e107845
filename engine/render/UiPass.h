#pragma once
// Draws the interface's draw list over the frame, back to front with alpha
// blending: filled and rounded rectangles, pictures and distance-field text, batched
// into as few draws as the picture changes allow. Internal to engine/render.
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

  [[nodiscard]] bool init(const GlyphAtlas& atlas, std::string& error);
  /// Draws `list` on the bound framebuffer of `width` x `height` pixels; returns the draw calls.
  int draw(const UiDrawList& list, int width, int height);
  TextureCache& textures() { return textures_; }
  void release();

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t color[4];
    float localX, localY, halfWidth, halfHeight;
    float radius, mode;
  };
  void addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t color[4],
               const ScreenRect& shape, float radius, float mode);
  int flush(GLuint image);

  const GlyphAtlas* atlas_ = nullptr;
  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, glyphTexture_ = 0, whiteTexture_ = 0;
  size_t vboBytes_ = 0, indexQuads_ = 0;
  std::vector<Vertex> vertices_;
  std::vector<GlyphQuad> glyphs_;
  TextureCache textures_;
};

}  // namespace eng::render
