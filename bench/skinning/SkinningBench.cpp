// What skinned people cost, and what they look like.
//
// 1. Per character and frame, on the CPU: posing (state, cross-fades, foot locks) plus
//    skinning a person's near mesh into the frame's vertex list, against moving a static
//    mesh of the same triangle count into the same list, as the renderer does for any
//    moving mesh.
// 2. Whole frames off-screen at 1280 x 720, quality 2: 30 animated people of every role
//    walking, running and acting in front of the camera, against the same view empty.
//    Run with LP_NUM_THREADS=2 for the software renderer's two-thread figure.
// 3. With --lookbook DIR: close-ups of each role and of the car with steered wheels.
//
//   bench_skinning [frames] [--lookbook DIR]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/BodyBuilder.h"
#include "engine/anim/CharacterPoser.h"
#include "engine/anim/RiggedMesh.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/platform/Display.h"
#include "engine/render/Renderer.h"
#include "game/cast/CarBody.h"
#include "game/cast/Cast.h"

using namespace eng;
using game::cast::Role;

namespace {

using Clock = std::chrono::steady_clock;

// One skinned or moved vertex as both timed loops write it. Sharing one layout keeps the memory
// written per vertex the same in both runs, so the ratio compares the work done on the vertices.
struct OutVertex {
  Vec3 p, n;
  uint8_t c[4];
};

// Takes the earlier time first and keeps fractions, since one character can cost only a few
// microseconds; swapped arguments give a negative result.
double microseconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

// Runs two loops of kRounds over the same near mesh and prints the mean time of one round for
// each. When the clips cannot be loaded it prints the reason and returns, and main still goes on
// to the whole-frame runs.
void cpuCost() {
  std::vector<std::string> warnings;
  std::string error;
  auto clips = anim::ClipLibrary::load(assetPath("anim/clips.json"), warnings, error);
  if (!clips) {
    std::fprintf(stderr, "bench_skinning: %s\n", error.c_str());
    return;
  }
  Humanoid look;
  game::cast::dress(look, Role::Student, 5, {});
  const anim::SkinnedMesh mesh = anim::buildBodyMesh(look, anim::BodyDetail::Near);
  // The far mesh is built just for its triangle count in the printout; neither loop draws it.
  const anim::SkinnedMesh far = anim::buildBodyMesh(look, anim::BodyDetail::Far);
  const anim::Skeleton skeleton = anim::makeHumanSkeleton(anim::proportionsOf(look));
  constexpr int kRounds = 4000;
  std::vector<OutVertex> out;
  // Room for the whole mesh is taken before the clock starts, so neither loop pays for growing the
  // vertex list.
  out.reserve(mesh.vertices.size());
  std::vector<uint32_t> indices;

  // Posed and skinned, as the renderer does per person per frame.
  anim::CharacterPoser poser(*clips, look.heightMeters, 11);
  anim::Pose pose;
  std::vector<anim::RigidTransform> joints, skin;
  // Each entry lasts 200 rounds. Rounds 0 to 399 walk, 400 to 599 punch and 600 to 799 walk again,
  // so the timing includes changes of state as well as steady walking.
  const char* states[] = {"Walk", "Walk", "ElbowPunch", "Walk"};
  auto t0 = Clock::now();
  // Collects one coordinate per round and is printed at the end; a result that is used keeps the
  // compiler from dropping the loops as dead work.
  double sink = 0;
  for (int i = 0; i < kRounds; ++i) {
    // The state's clock restarts with every block of 200 rounds and climbs to 199/60, about 3.3
    // seconds. The third value ramps from 1 to 4.99 over 400 rounds, and the step is a fixed 1/60
    // second, so the poses do not depend on how fast the machine is.
    poser.update({states[(i / 200) % 4], float(i % 200) / 60.0f, 1.0f + float(i % 400) / 100.0f, 1.0f / 60});
    // The stages feed each other and must stay in this order: the pose gives the joint transforms,
    // these give the skin transforms, and skinMesh reads the last of them.
    poser.evaluate(skeleton, pose);
    anim::jointTransforms(skeleton, pose, joints);
    anim::skinTransforms(skeleton, joints, skin);
    out.clear();
    indices.clear();
    // Indices are copied one by one in both loops, so this cost is the same on either side of the
    // comparison.
    for (uint32_t k : mesh.indices) indices.push_back(k);
    anim::skinMesh(mesh, skin, {Quat::euler(0, float(i), 0), {float(i % 7), 0, 0}},
                   [&](const anim::SkinnedVertex& v, Vec3 p, Vec3 n) {
                     out.push_back({p, n, {v.color[0], v.color[1], v.color[2], v.color[3]}});
                   });
    sink += out[size_t(i) % out.size()].p.x;
  }
  auto t1 = Clock::now();
  // The same triangles moved as one rigid mesh: a matrix per vertex and a normal matrix.
  for (int i = 0; i < kRounds; ++i) {
    const Quat q = Quat::euler(0, float(i), 0);
    // The turned unit axes are the columns of the rotation matrix. They are worked out once per
    // round, which leaves three scaled additions per vertex instead of a quaternion product.
    const Vec3 cx = q * Vec3{1, 0, 0}, cy = q * Vec3{0, 1, 0}, cz = q * Vec3{0, 0, 1}, t{float(i % 7), 0, 0};
    out.clear();
    indices.clear();
    for (uint32_t k : mesh.indices) indices.push_back(k);
    for (const anim::SkinnedVertex& v : mesh.vertices) {
      const Vec3 p = cx * v.position.x + cy * v.position.y + cz * v.position.z + t;
      // A pure rotation turns normals with the same columns as positions; the offset t is left out
      // because a normal is a direction.
      const Vec3 n = cx * v.normal.x + cy * v.normal.y + cz * v.normal.z;
      out.push_back({p, n, {v.color[0], v.color[1], v.color[2], v.color[3]}});
    }
    sink += out[size_t(i) % out.size()].p.x;
  }
  auto t2 = Clock::now();
  // t1 closes the first loop and opens the second, so the two spans share no work.
  const double skinned = microseconds(t0, t1) / kRounds, rigid = microseconds(t1, t2) / kRounds;
  std::printf("person: %zu triangles, %zu vertices near; %zu triangles far\n", mesh.triangleCount(),
              mesh.vertices.size(), far.triangleCount());
  std::printf("%-44s %8.2f us\n", "posed + skinned, per character per frame", skinned);
  std::printf("%-44s %8.2f us\n", "static mesh, same triangles, moved rigidly", rigid);
  std::printf("%-44s %8.2f\n", "ratio", skinned / rigid);
  std::printf("(checksum %.1f)\n\n", sink);
}

/// Walks round a circle at its own speed, or stands and acts.
class Mover : public Component {
 public:
  Vec3 centre;
  float radius = 3, speed = 1.4f, angle = 0;
  void update() override {
    // A speed of zero leaves position and rotation as they were set, which is how the acting
    // people stay in place.
    if (speed <= 0) return;
    // Speed over radius is radians per second, turned into degrees here. At 1.3 on a radius of 1
    // that is about 74 degrees a second, on a radius of 2.5 about 30.
    angle += speed / radius * kRadToDeg * engine().time().deltaTime;
    object().setPosition(centre + Quat::euler(0, angle, 0) * Vec3{0, 0, radius});
    // The offset from the centre points along the angle, so a quarter turn more faces along the
    // circle, in the direction of travel.
    object().setRotation(Quat::euler(0, angle + 90, 0));
  }
};

// With a single state and no transitions, the Animator never leaves the state it starts in. The
// length of 1 makes normalised time equal to seconds at normal speed.
AnimatorControllerPtr looping(const char* state) {
  auto c = std::make_shared<AnimatorController>();
  c->states = {{state, 1, true}};
  return c;
}

// The seed varies the look within a role. The object is returned so that callers can add a Mover.
Object& person(Engine& e, Role role, unsigned seed, bool feminine, Vec3 at, float yaw, const char* state) {
  Object& o = e.createObject("Person");
  o.setPosition(at);
  o.setRotation(Quat::euler(0, yaw, 0));
  game::cast::Authored a;
  a.feminine = feminine;
  game::cast::dress(o.addComponent<Humanoid>(), role, seed, a);
  o.addComponent<Animator>().controller = looping(state);
  return o;
}

/// An off-screen 1280 x 720 display without vsync at quality 2, or null (said on stderr).
std::unique_ptr<Display> openOffscreen(Engine& e) {
  e.log().setEcho(false);
  DisplaySettings settings;
  settings.offscreen = true;
  // Waiting for the screen would round frame times up to its refresh interval and hide the cost
  // being measured.
  settings.vsync = false;
  std::string error;
  auto display = Display::create(e, settings, error);
  if (!display) {
    std::fprintf(stderr, "bench_skinning: %s\n", error.c_str());
    return nullptr;
  }
  e.app().setQualityLevel(2);
  return display;
}

void ground(Engine& e) {
  Object& g = e.createObject("Ground");
  auto& m = g.addComponent<MeshRenderer>();
  m.shape = MeshShape::Plane;
  m.size = {80, 1, 80};
  m.color = Color::rgb(110, 160, 90);
  m.material = Material::Grass;
  m.isStatic = true;
}

Object& camera(Engine& e, Vec3 at, Vec3 lookAt, float fov = 60) {
  Object& cam = e.createObject("Main Camera");
  cam.setTag("MainCamera");
  // The position comes first because lookAt aims from where the camera stands.
  cam.setPosition(at);
  cam.lookAt(lookAt);
  cam.addComponent<Camera>().fieldOfView = fov;
  return cam;
}

// Mean milliseconds per frame, simulation and drawing together. The first 30 frames run untimed so
// that one-off start-up work stays out of the mean; frames must be at least 1, which main sees to.
double frameMs(Engine& engine, Display& display, int frames) {
  for (int i = 0; i < 30; ++i) engine.tick(), display.present();
  auto start = Clock::now();
  for (int i = 0; i < frames; ++i) engine.tick(), display.present();
  return microseconds(start, Clock::now()) / 1000.0 / frames;
}

// Six columns and five rows, from x -6.5 to 6.5 and z 3 to 13.4.
void crowd(Engine& e) {
  const Role roles[] = {Role::Student, Role::Student, Role::Teacher, Role::Guard, Role::Student, Role::Visitor};
  const char* acts[] = {"Walk", "Walk", "Walk", "Talk", "Cheer", "Wave"};
  for (int i = 0; i < 30; ++i) {
    const float x = float(i % 6) * 2.6f - 6.5f, z = float(i / 6) * 2.6f + 3;
    // Adding the row number shifts the acts by one column per row, so each row holds all six and
    // no column repeats one. That makes 15 walkers and 15 who stand and act.
    Object& o = person(e, roles[i % 6], unsigned(i * 7919 + 3), i % 2 == 1, {x, 0, z}, 180, acts[(i / 6 + i) % 6]);
    auto& m = o.addComponent<Mover>();
    m.centre = {x, 0, z};
    // Columns and rows are 2.6 apart, so circles of radius 1 leave a gap of 0.6 between
    // neighbours.
    m.radius = 1.0f;
    // Of the 15 in the Walk state, five move at 3.8 and ten at 1.3.
    m.speed = std::strcmp(acts[(i / 6 + i) % 6], "Walk") == 0 ? (i % 3 == 0 ? 3.8f : 1.3f) : 0;
    if (m.speed == 0) o.setPosition({x, 0, z});
  }
}

// The frames run first let the animation get going before the picture is taken. A failed picture
// is reported and returns false; lookbook then carries on with the next one.
bool shot(Engine& e, Display& d, const std::string& path, int frames = 40) {
  for (int i = 0; i < frames; ++i) e.tick(), d.present();
  std::string error;
  if (!d.screenshot(path, error)) {
    std::fprintf(stderr, "bench_skinning: %s\n", error.c_str());
    return false;
  }
  std::printf("wrote %s\n", path.c_str());
  return true;
}

void lookbook(const std::string& dir) {
  struct Sitting {
    Role role;
    bool feminine;
    const char* name;
  };
  for (const Sitting& s : {Sitting{Role::Player, false, "player"}, Sitting{Role::Student, false, "student"},
                           Sitting{Role::Student, true, "student-girl"}, Sitting{Role::Teacher, true, "teacher"},
                           Sitting{Role::Teacher, false, "teacher-man"}, Sitting{Role::Principal, false, "principal"},
                           Sitting{Role::Guard, false, "guard"}, Sitting{Role::Visitor, true, "visitor"}}) {
    // Every picture gets its own engine and display, so nothing carries over from the last scene.
    // The display is declared second and therefore destroyed first.
    Engine e;
    auto display = openOffscreen(e);
    if (!display) return;
    ground(e);
    Object& sun = e.createObject("Sun");
    sun.setRotation(Quat::euler(45, 30, 0));
    sun.addComponent<Light>();
    person(e, s.role, 17, s.feminine, {-0.55f, 0, 0}, 20, "Idle");
    person(e, s.role, 29, s.feminine, {0.55f, 0, 0.3f}, -25, "Talk").addComponent<Mover>().speed = 0;
    Object& walker = person(e, s.role, 41, s.feminine, {0, 0, 0}, 90, "Walk");
    auto& m = walker.addComponent<Mover>();
    // The circle spans z -6 to -1, so the walker passes behind the two standing figures as seen
    // from the camera at z 3.1.
    m.centre = {0, 0, -3.5f};
    m.radius = 2.5f;
    m.speed = 1.3f;
    camera(e, {0, 1.3f, 3.1f}, {0, 0.95f, 0}, 45);
    shot(e, *display, dir + "/role-" + s.name + ".png");
  }
  {
    Engine e;
    auto display = openOffscreen(e);
    if (!display) return;
    ground(e);
    Object& car = e.createObject("Car");
    car.setRotation(Quat::euler(0, 150, 0));
    auto& rig = car.addComponent<RiggedMesh>();
    auto built = game::cast::buildCarRig(Color::rgb(214, 52, 44));
    rig.skeleton = built.skeleton;
    rig.mesh = built.mesh;
    // The pose needs an entry for every bone before the loops below index into it.
    rig.pose.reset(built.skeleton->size());
    // Steering and rolling sit on separate bones, so the 24 degree steer of the front wheels and
    // the 35 degree roll of all four do not overwrite each other.
    for (int b : {game::cast::kSteerFL, game::cast::kSteerFR}) rig.pose.local[size_t(b)] = Quat::euler(0, -24, 0);
    for (int b : {game::cast::kWheelFL, game::cast::kWheelFR, game::cast::kWheelRL, game::cast::kWheelRR})
      rig.pose.local[size_t(b)] = Quat::euler(35, 0, 0);
    camera(e, {-3.6f, 2.2f, -4.2f}, {0, 0.7f, 0}, 50);
    shot(e, *display, dir + "/car.png");
  }
  {
    Engine e;
    auto display = openOffscreen(e);
    if (!display) return;
    ground(e);
    crowd(e);
    camera(e, {0, 5, -6}, {0, 0.8f, 8});
    shot(e, *display, dir + "/crowd.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300;
  std::string lookbookDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lookbook") == 0 && i + 1 < argc) lookbookDir = argv[++i];
    else frames = std::max(1, std::atoi(argv[i]));
  }
  if (!lookbookDir.empty()) {
    lookbook(lookbookDir);
    return 0;
  }
  cpuCost();

  Engine engine;
  auto display = openOffscreen(engine);
  if (!display) return 1;
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("renderer: %s, %dx%d, quality 2, LP_NUM_THREADS=%s, %d frames per run\n",
              display->description().c_str(), display->width(), display->height(), threads ? threads : "(unset)",
              frames);
  ground(engine);
  camera(engine, {0, 5, -6}, {0, 0.8f, 8});
  // The empty view has to be timed first, because the crowd stays in the engine once it is added.
  // The second figure therefore contains the first, and the ratio compares whole frames.
  const double empty = frameMs(engine, *display, frames);
  crowd(engine);
  const double people = frameMs(engine, *display, frames);
  std::printf("%-36s %8.2f ms %7.1f fps\n", "ground and camera only", empty, 1000 / empty);
  std::printf("%-36s %8.2f ms %7.1f fps  (%.2fx)\n", "30 animated people in view", people, 1000 / people,
              people / empty);
  return 0;
}
