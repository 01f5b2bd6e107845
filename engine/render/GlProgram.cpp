/*
 * Turns a vertex and a fragment source into one linked program. compile() makes each stage,
 * build() links them and keeps just the program, and a failed stage or link leaves program_ at 0
 * with the reason in `error`.
 */
#include "engine/render/GlProgram.h"

#include "engine/render/GlContext.h"

namespace eng::render {

namespace {

GLuint compile(GLenum type, const char* source, std::string& log) {
  GLuint shader = glCreateShader(type);
  // GL joins the two strings in order, so the #version line comes ahead of the source; null
  // lengths mean both must end in a zero byte.
  const char* parts[] = {glslHeader(), source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buffer[2048];
    glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
    log = buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram::~GlProgram() { release(); }

void GlProgram::release() {
  if (program_) glDeleteProgram(program_);
  program_ = 0;
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error) {
  // The old program goes first, so a failed rebuild does not fall back to it, and uniform
  // locations taken earlier no longer hold.
  release();
  std::string log;
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, log);
  if (!vs) {
    error = std::string(name) + " vertex shader: " + log;
    return false;
  }
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string(name) + " fragment shader: " + log;
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  // Attached shaders are just marked here; GL frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buffer[2048];
    glGetProgramInfoLog(program_, sizeof buffer, nullptr, buffer);
    error = std::string(name) + " link: " + buffer;
    release();
    return false;
  }
  return true;
}

}  // namespace eng::render
