#include "engine/render/UiPass.h"

#include <algorithm>

namespace eng::render {

namespace {

const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(uintptr_t(bytes)); }
// Adding 0.5 rounds to the nearest: 0.5 gives 128.
uint8_t toByte(float v) { return uint8_t(clamp01(v) * 255.0f + 0.5f); }

constexpr float kModeFill = 0, kModeImage = 1, kModeText = 2;

// Interface quads in pixels. a_shape is the pixel's offset from the shape's centre and
// the shape's half size; a_params: corner radius, mode (0 fill, 1 image, 2 glyphs),
// softness (pixels for shapes, distance-field units for letters) and the letters'
// distance-field threshold (0.5 on the outline, lower grows them into an outline ring).
const char* const kUiVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_params;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec4 v_params;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_shape = a_shape;
  v_params = a_params;
  gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec4 v_params;
uniform sampler2D u_image;
uniform sampler2D u_glyphs;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 c = v_color;
  if (v_params.y > 1.5) {
    float d = texture(u_glyphs, v_uv).r;
    float w = max(fwidth(d) * 0.7, 0.004) + v_params.z;
    c.a *= smoothstep(v_params.w - w, v_params.w + w, d);
  } else {
    if (v_params.y > 0.5) c *= texture(u_image, v_uv);
    float radius = v_params.x;
    float soft = v_params.z;
    if (radius > 0.0 || soft > 0.0) {
      vec2 q = abs(v_shape.xy) - v_shape.zw + radius;
      float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
      // Crisp shapes cover each pixel by how much of it lies inside; soft ones fade over 2 x softness.
      c.a *= soft > 0.0 ? 1.0 - smoothstep(-soft, soft, dist) : clamp(0.5 - dist, 0.0, 1.0);
    }
  }
  o_color = c;
}
)";

GLuint uploadAtlas(const GlyphAtlas& atlas) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // Rows hold one byte per pixel; the default alignment of 4 would misread widths that are not
  // multiples of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!atlas.empty())
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE, atlas.pixels().data());
  else {
    // An empty atlas still gets a texel, so that the sampler has a complete texture to read.
    const uint8_t zero = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
  }
  // There is no mipmap chain, and GL's default minifying filter would need one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return tex;
}

}  // namespace

UiPass::~UiPass() { release(); }

void UiPass::release() {
  textures_.release();
  program_.release();
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  for (Face& f : faces_)
    if (f.texture) glDeleteTextures(1, &f.texture), f.texture = 0;
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
  vao_ = vbo_ = ibo_ = whiteTexture_ = 0;
  // New buffers start empty; a stale indexQuads_ would make flush() skip filling the indices.
  vboBytes_ = indexQuads_ = 0;
}

bool UiPass::init(const GlyphAtlas& body, const GlyphAtlas& display, std::string& error) {
  if (!program_.build("interface", kUiVertex, kUiFragment, error)) return false;
  program_.use();
  glUniform1i(program_.uniform("u_image"), 0);
  glUniform1i(program_.uniform("u_glyphs"), 1);

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  // The vertex array records the index buffer and the attribute layout, so it is bound before
  // them.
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
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), byteOffset(offsetof(Vertex, radius)));
  glBindVertexArray(0);

  // Unit 1 holds the glyphs of the face being drawn; unit 0 a white texel unless a picture is drawn.
  faces_[0] = {&body, uploadAtlas(body)};
  faces_[1] = {&display, uploadAtlas(display)};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return true;
}

// The quad and the shape are separate: the quad may reach past the shape, and the shader measures
// from the shape. For a shape from x 10 to 110 and a quad starting at 6, localX is -54 against
// halfWidth 50. Corners run clockwise from the top left, which flush()'s indices rely on.
void UiPass::addQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     const uint8_t top[4], const uint8_t bottom[4], const ScreenRect& shape, float radius, float mode,
                     float softness, float threshold) {
  float cx = shape.x + shape.width * 0.5f, cy = shape.y + shape.height * 0.5f;
  float hw = shape.width * 0.5f, hh = shape.height * 0.5f;
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    const uint8_t* c = i < 2 ? top : bottom;
    vertices_.push_back({xs[i], ys[i], us[i], vs[i], {c[0], c[1], c[2], c[3]}, xs[i] - cx, ys[i] - cy, hw, hh, radius,
                         mode, softness, threshold});
  }
}

void UiPass::addText(const UiDrawCommand& cmd, const Face& face, const uint8_t color[4]) {
  glyphs_.clear();
  layoutText(*face.atlas, cmd.text, cmd.fontSize, cmd.rect, cmd.align, cmd.wrap, glyphs_);
  // Distance-field units per screen pixel at this size: the field falls by 0.5 over the
  // atlas' padding, and one screen pixel is baseEm / fontSize atlas pixels.
  const float perPixel = 0.5f / float(std::max(1, face.atlas->padding())) * face.atlas->baseEmPixels() /
                         std::max(1.0f, cmd.fontSize);
  // With padding 8, base size 48 and font size 24, perPixel is 0.5 / 8 * 48 / 24 = 0.125.
  const float softness = cmd.softness * perPixel;
  float threshold = 0.5f;
  if (cmd.outlineWidth > 0) {
    // At 0.125 per pixel, a 2 pixel outline gives 0.25. The floor keeps wide outlines above 0,
    // where the whole quad would fill.
    threshold = std::max(0.08f, 0.5f - cmd.outlineWidth * perPixel);
    // Hard outlines take two passes: the ring first, then the letters over it at 0.5. Soft text is
    // drawn once, already grown, in the text's own colour.
    if (cmd.softness <= 0) {
      const uint8_t ring[4] = {toByte(cmd.outlineColor.r), toByte(cmd.outlineColor.g), toByte(cmd.outlineColor.b),
                               toByte(cmd.outlineColor.a)};
      for (const GlyphQuad& g : glyphs_)
        addQuad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, ring, ring, cmd.rect, 0, kModeText, 0, threshold);
      threshold = 0.5f;
    }
  }
  for (const GlyphQuad& g : glyphs_)
    addQuad(g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, color, color, cmd.rect, 0, kModeText, softness, threshold);
}

int UiPass::flush(GLuint image, GLuint glyphs) {
  if (vertices_.empty()) return 0;
  size_t quads = vertices_.size() / 4;
  if (quads > indexQuads_) {
    // At least doubling keeps refills rare. Indices depend only on the quad's number, quad 1 being
    // 4, 5, 6, 4, 6, 7, so the buffer serves later batches unchanged.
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
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyphs);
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
  // Alpha has its own factors so that it adds up as coverage: 0.5 over an opaque target gives 0.5
  // + 0.5 = 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  int draws = 0;
  GLuint boundImage = 0;                  // picture of the batch being collected, 0 for none yet
  GLuint boundGlyphs = faces_[0].texture;  // face of the batch's letters
  for (const UiDrawCommand& cmd : list) {
    if (cmd.color.a <= 0) continue;
    const uint8_t color[4] = {toByte(cmd.color.r), toByte(cmd.color.g), toByte(cmd.color.b), toByte(cmd.color.a)};
    const Color& b = cmd.bottomColor.a > 0 ? cmd.bottomColor : cmd.color;
    const uint8_t bottom[4] = {toByte(b.r), toByte(b.g), toByte(b.b), toByte(b.a)};
    const ScreenRect& r = cmd.rect;
    // Limits the radius to half the shorter side: 5 for 40 x 10.
    float radius = std::min(cmd.cornerRadius, std::min(r.width, r.height) * 0.5f);
    // A soft edge reaches past the shape by its softness on every side.
    float grow = cmd.softness;
    switch (cmd.kind) {
      case UiDrawCommand::Kind::Image:
        if (cmd.texture) {
          GLuint tex = textures_.get(cmd.texture);
          if (tex) {
            // While boundImage is 0 the batch holds only fills and letters, which do not use the
            // picture, so it can adopt this one.
            if (tex != boundImage && boundImage) draws += flush(boundImage, boundGlyphs);
            boundImage = tex;
            addQuad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, color, bottom, r, radius, kModeImage);
            break;
          }
        }
        // A picture without a texture is drawn as a plain rectangle in its colour.
        [[fallthrough]];
      case UiDrawCommand::Kind::Rect:
        addQuad(r.x - grow, r.y - grow, r.x + r.width + grow, r.y + r.height + grow, 0, 0, 0, 0, color, bottom, r, radius,
                kModeFill, cmd.softness);
        break;
      case UiDrawCommand::Kind::Text: {
        const Face& face = faces_[cmd.font == UiFont::Display ? 1 : 0];
        if (face.texture != boundGlyphs) {
          // Letters already gathered need the old atlas. The picture carries over to the next
          // batch.
          draws += flush(boundImage, boundGlyphs);
          boundGlyphs = face.texture;
        }
        addText(cmd, face, color);
        break;
      }
    }
  }
  // Draws what the last change left; depth test and culling stay disabled on return.
  draws += flush(boundImage, boundGlyphs);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  return draws;
}

}  // namespace eng::render
