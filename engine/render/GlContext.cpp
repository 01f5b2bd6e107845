/*
 * Asks libepoxy which kind of context is current and picks the version floor, shader preamble and
 * integer read-back path from that answer. Nothing is cached, so the context must be current at
 * each call.
 */
#include "engine/render/GlContext.h"

namespace eng::render {

bool glIsEs() { return !epoxy_is_desktop_gl(); }

int glVersion() { return epoxy_gl_version(); }

std::string glContextName() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return "OpenGL (no version)";
  // ES names itself ("OpenGL ES 3.0 Mesa ..."); the desktop gives only the numbers.
  return glIsEs() ? std::string(version) : "OpenGL " + std::string(version);
}

bool glVersionEnough(std::string& error) {
  // Versions compare as major * 10 + minor, so ES 3.2 gives 32 and passes against 30, though it
  // would fail the desktop's 33.
  const int need = glIsEs() ? 30 : 33;
  if (glVersion() >= need) return true;
  error = std::string("renderer: OpenGL ") + (glIsEs() ? "ES 3.0" : "3.3") + " is needed, the context is " +
          glContextName();
  return false;
}

const char* glslHeader() {
  // Static storage keeps the returned pointer valid after the call.
  static constexpr char kCore[] = "#version 330 core\nprecision highp float;\n";
  static constexpr char kEs[] =
      "#version 300 es\n"
      "precision highp float;\n"
      "precision highp int;\n"
      "precision highp sampler2D;\n"
      "precision highp sampler2DShadow;\n"
      "precision highp sampler2DArray;\n"
      "precision highp sampler3D;\n"
      "precision highp usampler2D;\n";
  return glIsEs() ? kEs : kCore;
}

void readIntegerPixels(int width, int height, std::vector<uint32_t>& out) {
  const size_t count = size_t(width) * size_t(height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  if (!glIsEs()) {
    out.resize(count);
    glReadPixels(0, 0, width, height, GL_RED_INTEGER, GL_UNSIGNED_INT, out.data());
    return;
  }
  // Four values arrive per pixel and only red is kept: a 2 x 1 read fills 8 values, of which 0 and
  // 4 go to `out`.
  std::vector<uint32_t> rgba(count * 4);
  glReadPixels(0, 0, width, height, GL_RGBA_INTEGER, GL_UNSIGNED_INT, rgba.data());
  out.resize(count);
  for (size_t i = 0; i < count; ++i) out[i] = rgba[i * 4];
}

}  // namespace eng::render
