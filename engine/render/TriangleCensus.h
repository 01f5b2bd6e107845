#pragma once
// Counts the triangles that own at least one pixel of a view: every static and moving
// triangle is drawn with its number as its colour into an integer target, and the numbers
// left in the picture are counted. For benchmarks, which compare it with what a frame drew;
// it stalls the pipeline and holds a full-size target only while it runs. Internal.
#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/GlProgram.h"

namespace eng::render {

struct TriangleCount {
  size_t staticVisible = 0, movingVisible = 0;
};

class TriangleCensus {
 public:
  /// Draws with `drawStatics` and then `drawMoving` (each one draw call over its whole
  /// buffer, with the census program bound) into a `width` x `height` target and counts the
  /// triangles seen. `staticTriangles` numbers the moving ones after the static ones. False
  /// with `error` when the driver refuses the program or the target.
  bool count(const glm::mat4& viewProj, int width, int height, size_t staticTriangles,
             const std::function<void()>& drawStatics, const std::function<void()>& drawMoving, TriangleCount& out,
             std::string& error);
  void release() { program_.release(); }

 private:
  GlProgram program_;
};

}  // namespace eng::render
