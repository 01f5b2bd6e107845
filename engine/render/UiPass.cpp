#include "engine/render/UiPass.h"

#include <algorithm>

#include "engine/render/Shaders.h"

namespace eng::render {

namespace {

const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); }
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

constexpr float kModeFill = 0, kModeImage = 1, kModeText = 2;

}  // namespace

UiPass::~UiPass() { release(); }

void UiPass::release() {
  textures_.release();
  program_.release();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (GLuint* t : {&glyphTexture_, &whiteTexture_})
    if (*t) glDeleteTextures(1, t);
  vao_ = vbo_ = ibo_ = glyphTexture_ = whiteTexture_ = 0;
  vboBytes_ = indexQuads_ = 0;
}

bool UiPass::init(const GlyphAtlas& atlas, std::string& error) {
  atlas_ = &atlas;
  if (!program_.build("interface", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
  program_.use();
  glUniform1i(program_.uniform("u_image"), 0);
  glUniform1i(program_.uniform("u_glyphs"), 1);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), byteOffset(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), byteOffset(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), byteOffset(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), byteOffset(offsetof(Vertex, localX)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), byteOffset(offsetof(Vertex, radius)));
  glBindVertexArray(0);

  // Unit 1 always holds the glyphs; unit 0 a white texel unless a picture is drawn.
  glGenTextures(1, &glyphTexture_);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!atlas.empty())
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels().data());
  else {
    const uint8_t zero = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

void UiPass::addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     const uint8_t color[4], const ScreenRect& shape, float radius, float mode) {
  float cx = shape.x + shape.width * 0.5f, cy = shape.y + shape.height * 0.5f;
  float hw = shape.width * 0.5f, hh = shape.height * 0.5f;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i)
    vertices_.push_back({xs[i], ys[i], us[i], vs[i], {color[0], color[1], color[2], color[3]}, xs[i] - cx, ys[i] - cy,
                         hw, hh, radius, mode});
}

int UiPass::flush(GLuint image) {
  if (vertices_.empty()) return 0;
  size_t quads = vertices_.size() / 4;
  if (quads > indexQuads_) {
    indexQuads_ = std::max<size_t>(quads, indexQuads_ * 2);
    std::vector<uint32_t> indices;
    indices.reserve(indexQuads_ * 6);
    for (uint32_t q = 0; q < indexQuads_; ++q)
      for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vboBytes_) vboBytes_ = std::max(bytes, vboBytes_ * 2);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_STREAM_DRAW);  // orphan last batch's storage
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, image ? image : whiteTexture_);
  glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
  vertices_.clear();
  return 1;
}

int UiPass::draw(const UiDrawList& list, int width, int height) {
  if (list.empty()) return 0;
  program_.use();
  glUniform2f(program_.uniform("u_screen"), float(width), float(height));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphTexture_);

  int draws = 0;
  GLuint boundImage = 0;  // picture of the batch being collected, 0 for none yet
  for (const UiDrawCommand& cmd : list) {
    if (cmd.color.a <= 0) continue;
    const uint8_t color[4] = {toByte(cmd.color.r), toByte(cmd.color.g), toByte(cmd.color.b), toByte(cmd.color.a)};
    const ScreenRect& r = cmd.rect;
    float radius = std::min(cmd.cornerRadius, std::min(r.width, r.height) * 0.5f);
    switch (cmd.kind) {
      case UiDrawCommand::Kind::Image:
        if (cmd.texture) {
          GLuint tex = textures_.get(cmd.texture);
          if (tex) {
            if (tex != boundImage && boundImage) draws += flush(boundImage);
            boundImage = tex;
            addQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, color, r, radius, kModeImage);
            break;
          }
        }
        [[fallthrough]];
      case UiDrawCommand::Kind::Rect:
        addQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 0, 0, color, r, radius, kModeFill);
        break;
      case UiDrawCommand::Kind::Text:
        glyphs_.clear();
        layoutText(*atlas_, cmd.text, cmd.fontSize, r, cmd.align, cmd.wrap, glyphs_);
        for (const GlyphQuad& g : glyphs_) addQuad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, color, r, 0, kModeText);
        break;
    }
  }
  draws += flush(boundImage);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return draws;
}

}  // namespace eng::render
