#pragma once
// An engine with an off-screen display, for tests that render real frames. Without a
// usable GL driver the test fails with SDL's error, unless SM_NO_GPU_TESTS=1 is set.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/platform/Display.h"
#include "engine/render/Renderer.h"

namespace eng::test {

struct Rgb {
  int r, g, b;
};

/// A rendered frame, top row first.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  Rgb at(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  /// Pixels in [x0, x1) x [y0, y1) that satisfy `test`.
  template <class F>
  int count(int x0, int y0, int x1, int y1, F test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += test(at(x, y)) ? 1 : 0;
    return n;
  }
};

/// 320 x 180 keeps software rendering quick.
inline DisplaySettings smallDisplay() {
  DisplaySettings s;
  s.width = 320;
  s.height = 180;
  return s;
}

/// Opens an off-screen display on `engine`; false (with the test failed, or skipped under
/// SM_NO_GPU_TESTS=1) when there is no usable driver.
inline bool openOffscreen(Engine& engine, DisplaySettings settings, std::unique_ptr<Display>& display) {
  settings.offscreen = true;
  std::string error;
  display = Display::create(engine, settings, error);
  if (display) {
    // Hold SDL's video open for the rest of the run: closing the last display unloads the GL
    // driver, and the leak checker of sanitizer builds then reports the driver's own
    // allocations it can no longer attribute.
    static const bool keptOpen = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)keptOpen;
    return true;
  }
  const char* noGpu = std::getenv("SM_NO_GPU_TESTS");
  if (noGpu && std::string(noGpu) == "1")
    [&] { GTEST_SKIP() << "SM_NO_GPU_TESTS=1: " << error; }();
  else
    ADD_FAILURE() << "off-screen display failed: " << error;
  return false;
}

class RenderTest : public ::testing::Test {
 protected:
  Engine engine;
  std::unique_ptr<Display> display;
  std::vector<std::string> errors;

  void SetUp() override {
    engine.log().setEcho(false);
    engine.trace().setListener([this](const std::string& line) {
      if (line.find("\"level\":\"error\"") != std::string::npos) errors.push_back(line);
    });
  }

  /// Opens an off-screen display, 320 x 180 unless told otherwise.
  bool open(DisplaySettings settings = smallDisplay()) { return openOffscreen(engine, settings, display); }
  Renderer& renderer() { return *display->renderer(); }

  Frame renderFrame() {
    engine.tick();
    Frame f;
    EXPECT_TRUE(renderer().readFrame(f.pixels, f.width, f.height));
    return f;
  }

  /// A camera at eye height 6 m behind the origin looking +Z and slightly down.
  Camera& addCamera(const char* name = "Main Camera", Vec3 at = {0, 1.6f, -6}) {
    Object& o = engine.createObject(name);
    o.setTag("MainCamera");
    o.setPosition(at);
    o.setRotation(Quat::euler(8, 0, 0));
    return o.addComponent<Camera>();
  }
  MeshRenderer& addMesh(const char* name, MeshShape shape, Vec3 at, Vec3 size, Color color, bool isStatic = false) {
    Object& o = engine.createObject(name);
    o.setPosition(at);
    auto& m = o.addComponent<MeshRenderer>();
    m.shape = shape;
    m.size = size;
    m.color = color;
    m.isStatic = isStatic;
    return m;
  }
};

/// Strongly red, as the test scenes' box.
inline bool isRed(Rgb c) { return c.r > 120 && c.g < 70 && c.b < 70; }

}  // namespace eng::test
