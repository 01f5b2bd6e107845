#pragma once
// A linked GLSL program and its uniform locations. Internal to engine/render.
#include <epoxy/gl.h>

#include <string>

namespace eng::render {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  /// Compiles and links; false with the compiler's log in `error` (the shader's name first).
  [[nodiscard]] bool build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);
  void use() const { glUseProgram(program_); }
  /// Location of `name`, -1 when the linker removed it.
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
  void release();
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
};

}  // namespace eng::render
