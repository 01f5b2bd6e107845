/*
 * Builds a car from simple shapes painted into one skinned mesh and attaches it to a game object.
 * buildCarRig lays out the bones first, then draws the shell on the body bone and each wheel on
 * its own, so turning a bone moves the shapes bound to it. addCarBody keeps finished rigs in a
 * static list and gives cars of one paint the same skeleton and mesh, while each car has its own
 * pose.
 */
#include "game/cast/CarBody.h"

#include "engine/anim/Animator.h"
#include "engine/anim/RiggedMesh.h"

namespace game::cast {

using eng::Color;
using eng::Material;
using eng::Quat;
using eng::Vec3;

CarRig buildCarRig(Color paint, const CarShape& s) {
  auto skeleton = std::make_shared<eng::anim::Skeleton>();
  const float r = s.wheelRadius;
  // The order must match CarBone, because the parents here and the bindTo calls below use those
  // values as indices: WheelFL is entry 3 and kWheelFL is 3. A front wheel sits at zero offset
  // from its steer bone, so steering turns it about its own centre and rolling stays a separate
  // rotation.
  skeleton->bones = {
      {"Body", -1, {0, 0, 0}},
      {"SteerFL", kCarBody, {-s.trackHalf, r, s.frontAxleZ}},
      {"SteerFR", kCarBody, {s.trackHalf, r, s.frontAxleZ}},
      {"WheelFL", kSteerFL, {0, 0, 0}},
      {"WheelFR", kSteerFR, {0, 0, 0}},
      {"WheelRL", kCarBody, {-s.trackHalf, r, s.rearAxleZ}},
      {"WheelRR", kCarBody, {s.trackHalf, r, s.rearAxleZ}},
  };
  skeleton->finish();

  auto mesh = std::make_shared<eng::anim::SkinnedMesh>();
  eng::anim::MeshPainter p(*mesh);
  const Color trim = Color::rgb(52, 54, 60), glass = Color::rgb(70, 100, 125, 150);
  // With the default axles this is (1.28 - 1.22) / 2 = 0.03. The shell is placed from it and so
  // follows the axles, but its sizes are fixed: a longer wheelbase moves the wheels apart without
  // stretching the body.
  const float mid = (s.frontAxleZ + s.rearAxleZ) / 2;
  p.bindTo(kCarBody);
  // Body: a rounded tub, a lower bonnet ahead of the cabin, the roof over pillars.
  p.setColor(paint, Material::Metal);
  p.bevelBox({0, 0.63f, mid}, {1.78f, 0.56f, 3.86f}, {}, 0.14f);
  p.bevelBox({0, 0.93f, mid + 1.22f}, {1.66f, 0.12f, 1.2f}, Quat::euler(5, 0, 0), 0.05f);
  p.bevelBox({0, 1.52f, mid - 0.32f}, {1.5f, 0.1f, 1.7f}, {}, 0.05f);
  for (float x : {-0.71f, 0.71f}) {
    p.bevelBox({x, 1.21f, mid + 0.71f}, {0.08f, 0.66f, 0.08f}, Quat::euler(-36, 0, 0), 0.02f);  // windscreen pillars
    p.bevelBox({x, 1.2f, mid - 0.42f}, {0.08f, 0.6f, 0.1f}, {}, 0.02f);
    p.bevelBox({x, 1.2f, mid - 1.12f}, {0.08f, 0.62f, 0.16f}, Quat::euler(18, 0, 0), 0.02f);
  }
  // Glass all round, tinted so the cabin reads as glass from any side.
  p.setColor(glass, Material::Glass);
  // The pane's long side runs along z and the pillars' along y, so 54 degrees here and -36 there,
  // 90 apart, give the same slope.
  p.bevelBox({0, 1.21f, mid + 0.71f}, {1.36f, 0.04f, 0.64f}, Quat::euler(54, 0, 0), 0.01f);
  p.bevelBox({0, 1.2f, mid - 1.13f}, {1.36f, 0.56f, 0.04f}, Quat::euler(18, 0, 0), 0.01f);
  for (float x : {-0.735f, 0.735f}) {
    // The driver's window is wound down: whoever drives shows at the wheel.
    if (x > 0) p.bevelBox({x, 1.2f, mid + 0.08f}, {0.03f, 0.56f, 0.92f}, {}, 0.01f);
    p.bevelBox({x, 1.2f, mid - 0.78f}, {0.03f, 0.56f, 0.6f}, {}, 0.01f);
  }
  // Bumpers, grille, lights, door seams, handles and mirrors.
  p.setColor(trim, Material::Plain);
  p.bevelBox({0, 0.42f, mid + 1.95f}, {1.84f, 0.2f, 0.18f}, {}, 0.06f);
  p.bevelBox({0, 0.42f, mid - 1.95f}, {1.84f, 0.2f, 0.18f}, {}, 0.06f);
  p.bevelBox({0, 0.66f, mid + 1.94f}, {0.7f, 0.16f, 0.04f}, {}, 0.02f);
  for (float x : {-0.9f, 0.9f}) {
    p.bevelBox({x, 0.7f, mid + 0.02f}, {0.015f, 0.46f, 0.02f}, {}, 0.005f);
    p.bevelBox({x, 0.7f, mid - 0.78f}, {0.015f, 0.46f, 0.02f}, {}, 0.005f);
    p.bevelBox({x * 1.01f, 0.84f, mid - 0.2f}, {0.03f, 0.04f, 0.14f}, {}, 0.01f);
    p.bevelBox({x * 1.04f, 1.02f, mid + 0.5f}, {0.14f, 0.1f, 0.12f}, {}, 0.03f);
  }
  p.setColor(Color::rgb(255, 250, 226), Material::Glass);
  for (float x : {-0.6f, 0.6f}) p.bevelBox({x, 0.74f, mid + 1.92f}, {0.34f, 0.16f, 0.06f}, {}, 0.03f);
  p.setColor(Color::rgb(214, 36, 32), Material::Glass);
  for (float x : {-0.64f, 0.64f}) p.bevelBox({x, 0.76f, mid - 1.92f}, {0.3f, 0.14f, 0.06f}, {}, 0.03f);
  // A steering wheel in front of the driver's seat.
  p.setColor(Color::rgb(30, 30, 34), Material::Plain);
  p.cylinder({s.driverSeat.x, 1.0f, mid + 0.12f}, Quat::euler(-60, 0, 0) * Vec3::up(), 0.17f, 0.04f, 12, 0.01f);

  // Wheels: a tyre, a hub and two crossed spokes that show the turn.
  const uint8_t wheels[4] = {kWheelFL, kWheelFR, kWheelRL, kWheelRR};
  for (uint8_t w : wheels) {
    const Vec3 at = skeleton->restJoints[w];
    // Points away from the car's centre line, to put hub and spokes on the outer face. The tyre
    // reaches 0.12 from the wheel's centre and the hub 0.03 + 0.1 = 0.13, so the hub stands just
    // clear of the rubber.
    const float out = at.x < 0 ? -1.0f : 1.0f;
    p.bindTo(w);
    p.setColor(Color::rgb(32, 32, 34), Material::Plain);
    p.cylinder(at, Vec3::right(), r, 0.24f, 16, 0.05f);
    p.setColor(Color::rgb(205, 206, 210), Material::Metal);
    p.cylinder(at + Vec3{out * 0.03f, 0, 0}, Vec3::right(), r * 0.55f, 0.2f, 12, 0.02f);
    p.setColor(Color::rgb(90, 92, 98), Material::Metal);
    p.bevelBox(at + Vec3{out * 0.13f, 0, 0}, {0.03f, r * 1.02f, 0.06f}, {}, 0.01f);
    p.bevelBox(at + Vec3{out * 0.13f, 0, 0}, {0.03f, 0.06f, r * 1.02f}, {}, 0.01f);
  }
  return {skeleton, mesh};
}

eng::Object& addCarBody(eng::Engine& e, eng::Object& car, Color paint, const CarShape& shape) {
  // Cars are alike: the mesh is built once per paint and shared.
  static std::vector<std::pair<Color, CarRig>> built;
  const CarRig* rig = nullptr;
  for (const auto& [c, r] : built)
    if (c == paint) rig = &r;
  // emplace_back may move earlier entries, so this pointer is good for the current call only; the
  // body below takes the shared pointers, not the list entry.
  if (!rig) rig = &built.emplace_back(paint, buildCarRig(paint, shape)).second;
  auto& body = car.addComponent<eng::RiggedMesh>();
  body.skeleton = rig->skeleton;
  body.mesh = rig->mesh;
  body.pose.reset(rig->skeleton->size());

  eng::Object& driver = e.createObject("Driver", &car);
  driver.setLocalPosition(shape.driverSeat);
  auto sitting = std::make_shared<eng::AnimatorController>();
  sitting->states = {{"Sit", 4, true}};
  driver.addComponent<eng::Humanoid>();
  driver.addComponent<eng::Animator>().controller = sitting;
  driver.setActive(false);
  return driver;
}

}  // namespace game::cast
