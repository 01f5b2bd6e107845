#include "tools/campus-gallery/CampusGallery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "bench/game_render/GameWorld.h"
#include "bench/game_render/LoopbackProbe.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "game/bot/Autopilot.h"
#include "game/core/GTSessionManager.h"
#include "game/hud/MissionTracker.h"
#include "game/scenes/campus/CampusBuilder.h"
#include "game/scenes/campus/CampusData.h"

namespace tools {

namespace {

using eng::Vec3;

// A visitor's eye just inside the door, a little above a grown-up's head so the far wall and
// the floor are both in the picture.
constexpr float kEyeHeight = 2.0f;
constexpr float kInsideDoor = 0.6f;
constexpr float kPitch = 14;
constexpr float kFieldOfView = 70;
// Frames before a picture: the static merge and the sign textures settle in the first few.
constexpr int kSettleFrames = 4;

std::string fileName(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  return name;
}

struct Viewpoint {
  Vec3 at;
  float yaw;
};

// Just inside the room's first door, looking in; the middle of the south side when it has none.
Viewpoint roomView(const game::campus::RoomDef& r) {
  if (r.doors.empty()) return {{(r.min.x + r.max.x) / 2, kEyeHeight, r.min.y + kInsideDoor}, 0};
  const auto& d = r.doors.front();
  switch (d.side) {
    case 's': return {{r.min.x + d.at, kEyeHeight, r.min.y + kInsideDoor}, 0};
    case 'n': return {{r.min.x + d.at, kEyeHeight, r.max.y - kInsideDoor}, 180};
    case 'w': return {{r.min.x + kInsideDoor, kEyeHeight, r.min.y + d.at}, 90};
    default: return {{r.max.x - kInsideDoor, kEyeHeight, r.min.y + d.at}, 270};
  }
}

struct YardView {
  const char* name;
  Viewpoint eye;
  float pitch;
};

// Places in the yard a player walks past, each seen at head height from a few metres off.
constexpr YardView kYardViews[] = {
    {"Gate", {{-1.5f, 1.9f, -47.5f}, 215}, 8},
    {"Street", {{-14, 1.9f, -60.5f}, 32}, 4},
    {"FrontBeds", {{10, 1.9f, -45.5f}, 40}, 14},
    {"SportsGround", {{10, 2.2f, -3.5f}, 180}, 10},
    {"CarPark", {{20, 2.0f, -42.5f}, 120}, 12},
    {"Library", {{0, 1.9f, 27}, 0}, 6},
};

// Moments on the way, played by the autopilot: what the guidance looks like once a level is under
// way, on foot (the trail behind shrinking away) and from the car.
struct Moment {
  const char* name;
  int level;  // 0-based
  bool riding;  // wait until the car is taken
  float seconds;  // then play on this long
};
constexpr Moment kMoments[] = {
    {"walking", 1, false, 4.0f},
    {"driving", 7, true, 1.2f},
};
// The most a moment waits for the car, scaled seconds.
constexpr float kLongestWait = 20;

bool wanted(const std::vector<std::string>& names, const std::string& name, bool everything) {
  return everything || std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> yardViewNames() {
  std::vector<std::string> names;
  for (const YardView& v : kYardViews) names.push_back(v.name);
  return names;
}

bool runGallery(const GalleryOptions& options, std::vector<GalleryShot>& shots, std::string& error,
                std::vector<std::string>* log) {
  std::vector<std::string> warnings;
  std::optional<game::campus::CampusData> data =
      game::campus::loadCampusData(std::string(SM_SOURCE_DIR) + "/assets/campus.json", warnings, error);
  if (!data) return false;
  for (const std::string& name : options.rooms)
    if (std::none_of(data->rooms.begin(), data->rooms.end(), [&](const auto& r) { return r.name == name; })) {
      error = "no room " + name;
      return false;
    }
  const std::vector<std::string> yards = yardViewNames();
  for (const std::string& name : options.yards)
    if (std::find(yards.begin(), yards.end(), name) == yards.end()) {
      error = "no yard view " + name;
      return false;
    }
  const bool everything = options.rooms.empty() && options.yards.empty();
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  if (ec) {
    error = "cannot create " + options.outDir + ": " + ec.message();
    return false;
  }

  bench::LoopbackProbe probe;
  bench::GameWorld world(probe.url());
  if (!world.openDisplay(error)) return false;
  world.engine.app().setQualityLevel(2);
  auto shoot = [&](const std::string& name) {
    for (int i = 0; i < kSettleFrames; ++i) world.frame();
    const std::string path = options.outDir + "/" + fileName(name) + ".png";
    if (!world.display->screenshot(path, error)) return false;
    shots.push_back({name, path});
    if (log) {
      const eng::RenderStats st = world.display->renderer()->stats();
      log->push_back(name + ": " + path + " (" + std::to_string(st.staticVertices) + " static vertices, occlusion " +
                     std::to_string(int(st.occlusionMilliseconds)) + " ms, submit " +
                     std::to_string(st.submitMilliseconds) + " ms)");
    }
    return true;
  };

  // The scene build (objects and navigation mesh) happens in the first frame after the load:
  // once from nothing, once more with the navigation mesh of the same geometry reused.
  for (const char* pass : {"first build", "rebuild"}) {
    GTSessionManager::_selectedLvl = 0;
    world.engine.loadSceneByName("Gameplay");
    const auto t0 = std::chrono::steady_clock::now();
    world.engine.tick();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (log) log->push_back(std::string("gameplay scene ") + pass + ": " + std::to_string(int(ms)) + " ms");
  }

  // Rooms: the first level's scene, the campus up, the interface off, a camera of our own.
  if (!world.startLevel(0, error)) return false;
  if (log)
    if (eng::Object* env = world.engine.findObjectByPath("Environment")) {
      int shapes[5] = {}, colliders = 0;
      for (eng::MeshRenderer* m : env->getComponentsInChildren<eng::MeshRenderer>(true)) ++shapes[int(m->shape)];
      colliders = int(env->getComponentsInChildren<eng::BoxCollider>(true).size());
      log->push_back("campus: " + std::to_string(shapes[0]) + " boxes, " + std::to_string(shapes[4]) + " planes, " +
                     std::to_string(shapes[3]) + " spheres, " + std::to_string(shapes[2]) + " cylinders, " +
                     std::to_string(shapes[1]) + " capsules; " + std::to_string(colliders) + " box colliders");
    }
  world.display->renderer()->setUiSource([](int, int) { return eng::UiDrawList{}; });
  // The running level's marker and people would stand in front of the furniture.
  if (eng::Object* levels = world.engine.findObjectByPath("AllLevels")) levels->setActive(false);
  eng::Object& cam = world.engine.createObject("GalleryCamera");
  auto& camera = cam.addComponent<eng::Camera>();
  camera.depth = 50;
  camera.fieldOfView = kFieldOfView;
  for (const auto& r : data->rooms) {
    if (!wanted(options.rooms, r.name, everything)) continue;
    const Viewpoint v = roomView(r);
    cam.setPosition(v.at);
    cam.setRotation(eng::Quat::euler(kPitch, v.yaw, 0));
    if (!shoot("room-" + r.name)) return false;
  }
  for (const YardView& y : kYardViews) {
    if (!wanted(options.yards, y.name, everything)) continue;
    cam.setPosition(y.eye.at);
    cam.setRotation(eng::Quat::euler(y.pitch, y.eye.yaw, 0));
    if (!shoot(std::string("yard-") + y.name)) return false;
  }
  world.engine.destroy(cam);
  world.frame();
  if (!options.levels) return true;

  eng::UiSystem* ui = world.ui;
  world.display->renderer()->setUiSource([ui](int w, int h) { return ui->buildDrawList(w, h); });
  for (size_t level = 0; level < data->levels.size(); ++level) {
    if (!world.startLevel(int(level), error)) return false;
    if (!shoot("level-" + std::to_string(level + 1))) return false;
  }
  for (const Moment& m : kMoments) {
    if (!world.startLevel(m.level, error) || !game::bot::setAutopilot(world.engine, true, error)) return false;
    // Played without drawing, so the waiting costs simulation only.
    auto* tracker = world.engine.findObjectOfType<game::hud::MissionTracker>();
    const double start = world.engine.time().time;
    while (m.riding && tracker && !tracker->goal().riding && world.engine.time().time - start < kLongestWait)
      world.engine.tick();
    const double until = world.engine.time().time + m.seconds;
    while (world.engine.time().time < until) world.engine.tick();
    const bool shot = shoot("moment-" + std::to_string(m.level + 1) + "-" + m.name);
    if (!game::bot::setAutopilot(world.engine, false, error) || !shot) return false;
  }
  return true;
}

}  // namespace tools
