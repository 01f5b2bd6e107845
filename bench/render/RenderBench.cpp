// Frame cost of the renderer on a busy campus scene, off-screen at 1280 x 720.
//
// Runs 600 frames of an empty scene (sky and interface only) as the baseline, then the
// campus (a few hundred static boxes, 20 walking characters, a dozen signs, an interface
// overlay) at quality 0 and 2, and prints frames per second, milliseconds per frame, the
// CPU time of render() (submit: collection plus GL calls, which under Mesa's software
// rasteriser include the vertex stage) and of collection alone, and ratios to the baseline.
//
//   bench_render [frames] [screenshot.png]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "engine/core/Visual.h"
#include "engine/platform/Display.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {

/// Walks a circle, so characters, their animation and their shadows change every frame.
class CircleWalker : public Component {
 public:
  Vec3 centre;
  float radius = 5, degreesPerSecond = 20, angle = 0;
  void update() override {
    // Scaled by the frame's time, so the pace doesn't depend on the frame rate: at 20 degrees per
    // second a lap takes 18 seconds of engine time.
    angle += degreesPerSecond * engine().time().deltaTime;
    Vec3 p = centre + Quat::euler(0, angle, 0) * Vec3{0, 0, radius};
    object().setPosition(p);
    // A quarter turn on from the radius is the tangent of the circle, so the character faces the
    // way it walks.
    object().setRotation(Quat::euler(0, angle + 90, 0));
  }
};

/// Orbits the camera slowly over the campus.
class Orbit : public Component {
 public:
  float angle = 0;
  void update() override {
    // Six degrees per second is one orbit in 60 seconds of engine time, so the part of the campus
    // in view differs with the number of frames run.
    angle += 6 * engine().time().deltaTime;
    Vec3 p = Quat::euler(0, angle, 0) * Vec3{0, 0, -55};
    object().setPosition(p + Vec3{0, 28, 0});
    object().lookAt({0, 0, 0});
  }
};

void staticBox(Engine& e, Vec3 at, Vec3 size, Color color, MeshShape shape = MeshShape::Box) {
  Object& o = e.createObject("Static");
  o.setPosition(at);
  auto& m = o.addComponent<MeshRenderer>();
  m.shape = shape;
  m.size = size;
  m.color = color;
  // Nothing moves these boxes after this point, and the renderer may merge them during the warm-up
  // of runFrames. An object that moves must not be built through this helper.
  m.isStatic = true;
}

// Resets statics and counts each mesh through add, so the printed scene line follows the code: 3
// ground planes, 4 blocks of 6 shell parts and 96 desk and seat boxes, and 48 tree parts make 459.
void buildCampus(Engine& e, int& statics) {
  statics = 0;
  auto add = [&](Vec3 at, Vec3 size, Color c, MeshShape s = MeshShape::Box) {
    staticBox(e, at, size, c, s);
    ++statics;
  };
  add({0, 0, 0}, {200, 1, 200}, Color::rgb(110, 150, 90), MeshShape::Plane);
  // The paths lie 0.01 above the ground plane; at the same height the surfaces would compete for
  // the same depth and flicker.
  add({0, 0.01f, 0}, {6, 1, 180}, Color::rgb(170, 165, 150), MeshShape::Plane);
  add({0, 0.01f, 0}, {180, 1, 6}, Color::rgb(170, 165, 150), MeshShape::Plane);
  // Four school blocks, each of outer walls, a roof and rows of desks inside.
  const Color walls[4] = {Color::rgb(220, 200, 160), Color::rgb(200, 120, 90), Color::rgb(180, 190, 210),
                          Color::rgb(230, 220, 200)};
  int block = 0;
  for (float bx : {-35.0f, 35.0f})
    for (float bz : {-35.0f, 35.0f}) {
      // The two loops over bx and bz make exactly four blocks, one for each entry of walls.
      // Another block position needs another colour, or this reads past the array.
      Color w = walls[block++];
      add({bx, 3, bz - 12}, {30, 6, 0.4f}, w);
      add({bx, 3, bz + 12}, {30, 6, 0.4f}, w);
      add({bx - 15, 3, bz}, {0.4f, 6, 24}, w);
      // This side is two pieces of length 10 centred 7 either side of the middle, covering -12 to
      // -2 and 2 to 12, which leaves an opening 4 wide.
      add({bx + 15, 3, bz - 7}, {0.4f, 6, 10}, w);
      add({bx + 15, 3, bz + 7}, {0.4f, 6, 10}, w);
      // The walls end at height 6 and the roof spans 6.0 to 6.4, so it rests on them, half a unit
      // over the edge on each side.
      add({bx, 6.2f, bz}, {31, 0.4f, 25}, Color::rgb(120, 60, 50));
      for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 8; ++col) {
          add({bx - 10 + col * 2.6f, 0.4f, bz - 8 + row * 2.8f}, {1.2f, 0.8f, 0.7f}, Color::rgb(150, 110, 70));
          add({bx - 10 + col * 2.6f, 0.25f, bz - 7.3f + row * 2.8f}, {0.5f, 0.5f, 0.5f}, Color::rgb(60, 70, 90));
        }
    }
  // Trees along the paths.
  for (int i = 0; i < 24; ++i) {
    // Trees run from z -80 to 81 at x 5, clear of the path along z, which reaches only to x 3.
    float z = -80 + i * 7.0f;
    add({5, 1.5f, z}, {0.4f, 3, 0.4f}, Color::rgb(110, 80, 50), MeshShape::Cylinder);
    add({5, 3.8f, z}, {2.6f, 2.6f, 2.6f}, Color::rgb(60, 130, 60), MeshShape::Sphere);
  }
}

void buildPeople(Engine& e) {
  // One controller is shared by all the characters; each has its own Animator and sets its own
  // Speed.
  auto controller = std::make_shared<AnimatorController>();
  controller->states = {{"Walk", 1, true}};
  for (int i = 0; i < 20; ++i) {
    Object& o = e.createObject("Student");
    auto& h = o.addComponent<Humanoid>();
    h.feminine = i % 2 == 1;
    // Red climbs and blue falls with i, ending at 230 and 48 for the last of the 20. From i = 22
    // red would pass 255.
    h.shirt = Color::rgb(40 + 10 * i, 90, 200 - 8 * i);
    auto& anim = o.addComponent<Animator>();
    anim.controller = controller;
    anim.setFloat("Speed", 1);
    auto& walker = o.addComponent<CircleWalker>();
    // Lays the circle centres out in 5 columns and 4 rows, 6 apart. The integer division i / 5
    // picks the row: i = 7 gives column 2, row 1, so x 0 and z -3.
    walker.centre = {float(i % 5) * 6 - 12, 0, float(i / 5) * 6 - 9};
    walker.radius = 2 + float(i % 3);
    // Different starting angles keep the characters from walking in step.
    walker.angle = float(i) * 37;
  }
}

void buildSigns(Engine& e) {
  const char* names[] = {"Library", "Classroom 1", "Classroom 2", "Science Lab", "Cafeteria", "Principal",
                         "Gym", "Art Room", "Music", "Exit", "Parking", "Playground"};
  // The count must match names, and 12 signs at 30 degrees each close the ring of radius 20.
  for (int i = 0; i < 12; ++i) {
    Object& o = e.createObject("Sign");
    float a = float(i) * 30;
    o.setPosition(Quat::euler(0, a, 0) * Vec3{0, 3, 20});
    o.setRotation(Quat::euler(0, a, 0));
    o.addComponent<TextSign>().text = names[i];
  }
}

// Builds the whole list afresh on each call. Right and bottom items are placed from width and
// height, so they keep their margins at other sizes.
UiDrawList overlay(int width, int height, const TexturePtr& joystick) {
  UiDrawList list;
  auto rect = [&](ScreenRect r, Color c, float radius = 0) {
    UiDrawCommand cmd;
    cmd.rect = r;
    cmd.color = c;
    cmd.cornerRadius = radius;
    list.push_back(cmd);
  };
  auto text = [&](ScreenRect r, const char* s, float size, TextAlign align) {
    UiDrawCommand cmd;
    cmd.kind = UiDrawCommand::Kind::Text;
    cmd.rect = r;
    cmd.text = s;
    cmd.fontSize = size;
    cmd.align = align;
    cmd.color = Color::rgb(255, 255, 255);
    list.push_back(cmd);
  };
  rect({0, 0, float(width), 70}, Color::rgb(0, 0, 0, 110));
  text({20, 0, 600, 70}, "Level 3: Its Class Time, Go To Your Classroom", 28, TextAlign::MiddleLeft);
  rect({float(width) - 90, 12, 70, 46}, Color::rgb(230, 160, 30), 10);
  text({float(width) - 90, 12, 70, 46}, "II", 26, TextAlign::MiddleCenter);
  UiDrawCommand stick;
  stick.kind = UiDrawCommand::Kind::Image;
  stick.texture = joystick;
  stick.rect = {40, float(height) - 240, 200, 200};
  // Half the side of the 200 square, which rounds the image into a circle.
  stick.cornerRadius = 100;
  stick.color = Color::rgb(255, 255, 255, 150);
  list.push_back(stick);
  rect({float(width) - 420, float(height) - 130, 400, 110}, Color::rgb(20, 40, 80, 200), 14);
  text({float(width) - 410, float(height) - 125, 380, 100},
       "Walk to the classroom before the bell rings. Avoid the guard near the gate.", 22, TextAlign::UpperLeft);
  return list;
}

struct Result {
  double msPerFrame = 0, submitMs = 0, collectMs = 0;
  int drawCalls = 0;
};

// Averages whole frames, tick and present together, over the timed loop; the caller sets up scene
// and quality first. The draw call count is that of the last frame, not an average.
Result runFrames(Engine& engine, Display& display, int frames) {
  Renderer& r = *display.renderer();
  for (int i = 0; i < 30; ++i) {  // warm-up: shader compiles, static merge, sign textures
    engine.tick();
    display.present();
  }
  double submit = 0, collect = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    engine.tick();
    display.present();
    // The statistics are read after each present and summed here, so the averages cover the same
    // frames as the total time.
    submit += r.stats().submitMilliseconds;
    collect += r.stats().collectMilliseconds;
  }
  double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {total / frames, submit / frames, collect / frames, r.stats().drawCalls};
}

}  // namespace

int main(int argc, char** argv) {
  // At least one frame, since the averages divide by this; text that isn't a number becomes 0 and
  // then 1.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
  Engine engine;
  engine.log().setEcho(false);
  DisplaySettings settings;
  settings.offscreen = true;
  // Waiting for the display's refresh would cap the frame rate and hide the cost being measured.
  settings.vsync = false;
  std::string error;
  auto display = Display::create(engine, settings, error);
  if (!display) {
    std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return 1;
  }
  std::printf("renderer: %s, %dx%d, %d frames per run\n", display->description().c_str(), display->width(),
              display->height(), frames);

  TexturePtr joystick = makeSolidTexture(64, 64, 200, 200, 220, 180);
  // The callback holds joystick by reference, so the texture must outlive the last present. It
  // stays set for all runs, so the baseline pays for the interface too.
  display->renderer()->setUiSource([&](int w, int h) { return overlay(w, h, joystick); });

  // Baseline: the same frame loop with only a camera, the sky and the interface.
  Object& cam = engine.createObject("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>().farClip = 400;
  cam.addComponent<Orbit>();
  engine.app().setQualityLevel(2);
  // Must run before the campus is built, because the later runs add to this same engine and keep
  // its camera and orbit.
  Result base = runFrames(engine, *display, frames);

  int statics = 0;
  buildCampus(engine, statics);
  buildPeople(engine);
  buildSigns(engine);
  std::printf("scene: %d static meshes, 20 characters, 12 signs, interface overlay\n\n", statics);
  std::printf("%-20s %7s %9s %10s %11s %6s %13s %14s\n", "run", "fps", "ms/frame", "submit ms", "collect ms",
              "draws", "frame / base", "submit / base");
  // Ratios are against the baseline at quality 2, also for the quality 0 run; the baseline's own
  // row shows 1.00.
  auto print = [&](const char* name, const Result& r) {
    std::printf("%-20s %7.1f %9.3f %10.3f %11.3f %6d %13.2f %14.2f\n", name, 1000.0 / r.msPerFrame, r.msPerFrame,
                r.submitMs, r.collectMs, r.drawCalls, r.msPerFrame / base.msPerFrame, r.submitMs / base.submitMs);
  };
  print("baseline (empty)", base);
  for (int quality : {0, 2}) {
    engine.app().setQualityLevel(quality);
    Result r = runFrames(engine, *display, frames);
    print(quality == 0 ? "campus, quality 0" : "campus, quality 2", r);
    if (argc > 2) {
      // The argument serves as a stem: "shot" gives shot.low.png for quality 0 and shot.png for
      // quality 2. Saving comes after the timed run, and a failure is reported without ending the
      // benchmark.
      std::string path = std::string(argv[2]) + (quality == 0 ? ".low.png" : ".png");
      if (!display->screenshot(path, error)) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    }
  }
  return 0;
}
