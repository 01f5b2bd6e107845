#include "game/level/LevelAuthoring.h"

#include <memory>

#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/cast/CarBody.h"
#include "game/core/GTConstants.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"
#include "game/level/CarClearance.h"
#include "game/level/CarDriveControl.h"
#include "game/level/ChasePlayer.h"
#include "game/level/GuardGrab.h"
#include "game/level/Character_Controller.h"
#include "game/level/CutScene17.h"
#include "game/level/GTGamePlayManager.h"
#include "game/level/RandomWalk.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEChaseCamera.h"
#include "game/level/VEOrbitCamera.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/level/cnController.h"

namespace game {

namespace {
// Below this the walk blends back to standing.
constexpr float kWalkThreshold = 0.1f;
// Eye height of the on-foot camera's pivot above the character's feet, metres.
constexpr float kCameraPivotHeight = 1.6f;
// Metres behind the head the on-foot camera keeps when no wall is in the way.
constexpr float kCameraDistance = 5.5f;
// Downward tilt of the on-foot camera, degrees.
constexpr float kCameraPitch = 15;
// The car's body for collisions, metres (across, up, along), and its middle above the ground.
constexpr eng::Vec3 kCarSize{1.86f, 1.6f, 4.1f};
constexpr eng::Vec3 kCarCentre{0, 0.8f, 0.03f};
// Its corners are rounded off this much, metres, as a car's are: a post that only catches one
// turns the car aside; one further in stops it.
constexpr float kCarCorner = 0.35f;

eng::Humanoid& dress(eng::Object& o, const CharacterLook& look) {
  auto& h = o.addComponent<eng::Humanoid>();
  h.shirt = look.shirt;
  h.legs = look.legs;
  h.feminine = look.feminine;
  return h;
}
}  // namespace

void forgetClassWideLevelState() {
  VELevelParameters::instance.reset();
  SwitchState::instance.reset();
  GTGamePlayUIManager::OnStartGame.clear();
  VEPlayerTriggerHandler::onPlayerRached.clear();
  VECarTriggerHandler::onCarReached.clear();
}

eng::AnimatorControllerPtr makeWalkAnimatorController(const std::string& speedParameter) {
  auto c = std::make_shared<eng::AnimatorController>();
  c->states = {{"Idle", 1, true}, {"Walk", 1, true}};
  c->transitions = {
      {"Idle", "Walk", {{eng::AnimCondition::Kind::Greater, speedParameter, kWalkThreshold}}},
      {"Walk", "Idle", {{eng::AnimCondition::Kind::Less, speedParameter, kWalkThreshold}}},
  };
  return c;
}

eng::Object& makeStaticBox(eng::Engine& e, eng::Object* parent, std::string name, eng::Vec3 centre, eng::Vec3 size,
                           eng::Color color) {
  eng::Object& o = e.createObject(std::move(name), parent);
  o.setLayer(kWallLayer);
  o.setPosition(centre);
  o.addComponent<eng::BoxCollider>().size = size;
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.size = size;
  r.color = color;
  r.isStatic = true;
  return o;
}

eng::Object& makeTriggerMarker(eng::Engine& e, eng::Object* parent, std::string name, const std::string& tag,
                               eng::Vec3 position, eng::Vec3 size, eng::Color color) {
  eng::Object& o = e.createObject(std::move(name), parent);
  o.setTag(tag);
  o.setLayer(eng::kIgnoreRaycastLayer);
  o.setPosition(position);
  auto& box = o.addComponent<eng::BoxCollider>();
  box.size = size;
  box.center = {0, size.y / 2, 0};
  box.isTrigger = true;
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Cylinder;
  r.size = {size.x, size.y, size.z};
  r.offset = {0, size.y / 2, 0};
  r.color = color;
  r.castShadows = false;
  return o;
}

eng::Object& makePlayerCharacter(eng::Engine& e, eng::Object* parent, std::string name,
                                 const PlayerCharacterSettings& settings) {
  eng::Object& o = e.createObject(std::move(name), parent);
  o.setTag(GTConstants::kTagPlayer);
  o.setPosition(settings.position);
  o.setRotation(eng::Quat::euler(0, settings.yaw, 0));
  o.addComponent<eng::CharacterController>();
  o.addComponent<eng::Animator>().controller = makeWalkAnimatorController("Speed");
  // Input first, so each physics step moves on that step's stick.
  o.addComponent<cnController>();
  o.addComponent<Character_Controller>().smoothMove = settings.smoothMove;
  o.addComponent<VEPlayerTriggerHandler>();
  dress(o, settings.look);
  return o;
}

eng::Object& makeDefaultCharacter(eng::Engine& e, const PlayerCharacterSettings& settings) {
  eng::Object& o = makePlayerCharacter(e, nullptr, "Player", settings);
  o.setActive(false);
  return o;
}

LevelObject makeLevelObject(eng::Engine& e, eng::Object& allLevels, int index, eng::Vec3 start, float startYaw,
                            eng::Vec3 destination, const std::string& label) {
  LevelObject level;
  level.root = &e.createObject("Level_" + std::to_string(index), &allLevels);
  level.params = &level.root->addComponent<VELevelParameters>();
  eng::Object& pos = e.createObject("PlayerPos", level.root);
  pos.setPosition(start);
  pos.setRotation(eng::Quat::euler(0, startYaw, 0));
  level.params->_playerPos = pos;
  level.destination = &makeTriggerMarker(e, level.root, "Destination", GTConstants::kTagDestination, destination,
                                         {3, 2.5f, 3}, eng::Color::rgb(60, 220, 90, 110));
  eng::Object& sign = e.createObject("DestinationSign", level.destination);
  sign.setLocalPosition({0, 3.2f, 0});
  sign.setLocalRotation(eng::Quat::euler(0, 180, 0));  // readable from the south, where players come from
  auto& text = sign.addComponent<eng::TextSign>();
  text.text = label;
  text.height = 0.6f;
  level.root->setActive(false);
  return level;
}

eng::Object& makeFootCameraRig(eng::Engine& e, eng::Object& target) {
  // The rig object is only an anchor at the head that never turns; the camera below it does the
  // following and the looking, so its own yaw is the heading the player sees.
  eng::Object& rig = e.createObject("FootCameraRig");

  eng::Object& cam = e.createObject("MainCamera", &rig);
  cam.setTag("MainCamera");
  cam.setLocalRotation(eng::Quat::euler(kCameraPitch, 0, 0));
  cam.setLocalPosition(cam.localRotation() * eng::Vec3(0, 0, -kCameraDistance));
  cam.addComponent<eng::Camera>();
  auto& orbit = cam.addComponent<VEOrbitCamera>();
  orbit.target = target;
  orbit.pivotHeight = kCameraPivotHeight;
  orbit.distance = kCameraDistance;
  orbit.restPitch = kCameraPitch;
  orbit.boom.blockers = eng::LayerMask(1) << kWallLayer | eng::LayerMask(1) << kLowSolidLayer;
  orbit.boom.viewBlockers = true;
  aimFootCameraRig(rig, target);
  return rig;
}

void aimFootCameraRig(eng::Object& rig, eng::Object& target) {
  rig.setPosition(target.position() + eng::Vec3(0, kCameraPivotHeight, 0));
  if (auto* orbit = rig.getComponentInChildren<VEOrbitCamera>(true)) orbit->target = target;
}

eng::Object& makeCar(eng::Engine& e, eng::Object* parent, eng::Vec3 position, float yaw) {
  eng::Object& car = e.createObject("Car", parent);
  car.setPosition(position);
  car.setRotation(eng::Quat::euler(0, yaw, 0));
  // A box the size of the body, bumpers included: a ball that wide let the nose sink into walls
  // and rolled the car round the corners of posts and gateways.
  auto& body = car.addComponent<eng::BoxCollider>();
  body.size = kCarSize;
  body.center = kCarCentre;
  auto& mover = car.addComponent<eng::CharacterController>();
  mover.boxSize = kCarSize;
  mover.boxCorner = kCarCorner;
  mover.center = kCarCentre;
  car.addComponent<VECarTriggerHandler>();
  auto& drive = car.addComponent<CarDriveControl>();
  car.addComponent<CarClearance>();
  cast::addCarBody(e, car, eng::Color::rgb(214, 52, 44));

  eng::Object& cam = e.createObject("CarCamera", &car);
  cam.setLocalPosition({0, 3.6f, -8.5f});
  cam.setLocalRotation(eng::Quat::euler(18, 0, 0));
  cam.addComponent<eng::Camera>().depth = 1;
  // The car's camera keeps the same things out of its view as the on-foot one.
  game::CameraBoom& boom = cam.addComponent<VEChaseCamera>().boom;
  boom.blockers = eng::LayerMask(1) << kWallLayer | eng::LayerMask(1) << kLowSolidLayer;
  boom.viewBlockers = true;
  cam.setActive(false);
  drive.carCamera = cam;
  return car;
}

eng::Object& makeChasingGuard(eng::Engine& e, eng::Object* parent, eng::Vec3 position, eng::Object& target,
                              ::GTGamePlayManager& runner, float speed) {
  eng::Object& g = e.createObject("ChasingGuard", parent);
  g.setPosition(position);
  auto& agent = g.addComponent<eng::NavMeshAgent>();
  agent.speed = speed;
  g.addComponent<eng::Rigidbody>().isKinematic = true;
  auto& reach = g.addComponent<eng::CapsuleCollider>();
  reach.isTrigger = true;
  reach.radius = 0.7f;  // a little beyond the body: an arm's length
  reach.center = {0, 0.9f, 0};
  // Walking and running as the walkers do, plus the catch: play("Grab") lunges with both hands
  // (0.8 s; the clip "grab" in assets/anim/clips.json) and holds it.
  auto controller = std::make_shared<eng::AnimatorController>(*makeWalkAnimatorController("speed"));
  controller->states.push_back({"Grab", 0.8f, false});
  g.addComponent<eng::Animator>().controller = controller;
  auto& chase = g.addComponent<ChasePlayer>();
  chase._GTGamePlayManager = runner;
  chase.target = target;
  g.addComponent<GuardGrab>();
  dress(g, {eng::Color::rgb(30, 30, 40), eng::Color::rgb(20, 20, 30), false}).heightMeters = 1.9f;
  return g;
}

eng::Object& makeRandomWalker(eng::Engine& e, eng::Object* parent, std::string name, eng::Vec3 a, eng::Vec3 b,
                              float speed, const CharacterLook& look) {
  eng::Object& w = e.createObject(name, parent);
  w.setPosition(a);
  eng::Object& pa = e.createObject(name + "_PointA", parent);
  pa.setPosition(a);
  eng::Object& pb = e.createObject(name + "_PointB", parent);
  pb.setPosition(b);
  w.addComponent<eng::NavMeshAgent>();
  w.addComponent<eng::Animator>().controller = makeWalkAnimatorController("speed");
  auto& walk = w.addComponent<RandomWalk>();
  walk.walkingPoints = {pa, pb};
  walk.speed = speed;
  dress(w, look);
  return w;
}

eng::Object& makeCutScene(eng::Engine& e, eng::Object* parent, std::string name, eng::Vec3 focus, float yawDegrees,
                          const std::string& caption) {
  eng::Object& root = e.createObject(std::move(name), parent);
  auto& scene = root.addComponent<CutScene17>();
  eng::Ref<eng::Object>* shots[] = {&scene.cutScene_1, &scene.cutScene_2, &scene.cutScene_3, &scene.cutScene_4};
  eng::Ref<eng::Object>* cams[] = {&scene.camera_1, &scene.camera_2, &scene.camera_3, &scene.camera_4};
  // Four views around the pair, closing in, while the caption spells itself out: a wide one from
  // the side, which shows both whatever room they stand in, over each one's shoulder, then close.
  // Offsets are across (right), up, and along the way from the first person to the second.
  const eng::Vec3 camOffsets[] = {{-7, 3.6f, 0.5f}, {1.2f, 2.3f, 4.6f}, {-1.2f, 2.1f, -4.4f}, {3.0f, 1.7f, 0.4f}};
  const eng::Quat facing = eng::Quat::euler(0, yawDegrees, 0);
  for (int i = 0; i < 4; ++i) {
    eng::Object& shot = e.createObject("Shot_" + std::to_string(i + 1), &root);
    shot.setPosition(focus + eng::Vec3(0, 3.5f, 2));
    auto& sign = shot.addComponent<eng::TextSign>();
    sign.text = i == 3 ? caption : caption.substr(0, caption.size() * size_t(i + 1) / 4) + "...";
    sign.height = 0.5f;
    shot.setRotation(eng::Quat::euler(0, 180, 0));
    eng::Object& cam = e.createObject("ShotCamera_" + std::to_string(i + 1), &root);
    cam.setPosition(focus + facing * camOffsets[i]);
    cam.lookAt(focus + eng::Vec3(0, 1.5f, 0));
    cam.addComponent<eng::Camera>().depth = 2;
    // As the first frame must show it: the scene's own switching only runs from the next one.
    shot.setActive(i == 0);
    cam.setActive(i == 0);
    *shots[i] = shot;
    *cams[i] = cam;
  }
  root.setActive(false);
  return root;
}

}  // namespace game
