#include "game/scenes/campus/CampusLevels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/nav/Navigation.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/level/CarDriveControl.h"
#include "game/level/GTGamePlayManager.h"
#include "game/level/GuardWalk.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/level/smoothFollowPosition.h"
#include "game/hud/ChaseOpening.h"
#include "game/hud/HudArt.h"
#include "game/scenes/campus/CampusKit.h"
#include "game/scenes/campus/CampusBuilder.h"
#include "game/scenes/campus/CampusCast.h"
#include "game/scenes/campus/CampusLife.h"
#include "game/scenes/campus/CampusCutScenes.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/VECarSeat.h"
#include "game/scenes/campus/VECarWheels.h"
#include "game/scenes/campus/VEFootTrail.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec2;
using eng::Vec3;
using campus::CampusData;
using campus::LevelDef;

// A backpack left standing on the paving: a padded body with a rounded top, a front pocket,
// a flap and two straps, in one bright colour so it reads as something to pick up. Its front
// (-Z) faces the way the level-0 camera looks at it.
void buildSchoolBag(eng::Engine& e, eng::Object& bag) {
  const Color fabric = Color::rgb(200, 60, 160), trim = Color::rgb(120, 30, 100), zip = Color::rgb(235, 225, 235);
  struct Piece {
    eng::MeshShape shape;
    eng::Vec3 centre, size;
    Color color;
  };
  const Piece pieces[] = {
      {eng::MeshShape::Box, {0, 0.24f, 0}, {0.4f, 0.44f, 0.22f}, fabric},
      {eng::MeshShape::Capsule, {0, 0.46f, 0}, {0.4f, 0.16f, 0.22f}, fabric},
      {eng::MeshShape::Box, {0, 0.17f, -0.13f}, {0.3f, 0.22f, 0.06f}, trim},
      {eng::MeshShape::Box, {0, 0.285f, -0.163f}, {0.24f, 0.015f, 0.012f}, zip},
      {eng::MeshShape::Box, {0, 0.41f, -0.1f}, {0.34f, 0.1f, 0.05f}, trim},
      {eng::MeshShape::Box, {-0.11f, 0.27f, 0.125f}, {0.05f, 0.4f, 0.03f}, trim},
      {eng::MeshShape::Box, {0.11f, 0.27f, 0.125f}, {0.05f, 0.4f, 0.03f}, trim},
  };
  campus::Kit k(e);
  int n = 0;
  for (const Piece& p : pieces) {
    eng::Object& o = e.createObject("Part" + std::to_string(n++), &bag);
    // Not merged with the campus: the bag is shown in level 0 only.
    k.part(o, p.shape, p.centre, p.size, p.color, eng::Material::Cloth).isStatic = false;
  }
}

constexpr int kFirstLevelWithOwnCharacter = 11;
// Walking speed factor of the player characters: about 4 m/s at full stick.
constexpr float kPlayerSmoothMove = 400;
// The car's top speed, m/s: quick across the campus, slow enough to take a gate.
constexpr float kCarTopSpeed = 10;
const Color kCarTrailColor = Color::rgb(90, 220, 255);
// The car's camera rides higher and further back than the walking one: its chevrons are bigger.
constexpr float kCarTrailScale = 1.7f;

Vec3 ground(Vec2 p) { return {p.x, 0, p.y}; }

// A door sign closer than this to the destination, metres across the ground, is read with its label.
constexpr float kSignNeighbourhood = 8;
// Letters of a label raised over a door sign clear it by this much, metres.
constexpr float kLabelOverSign = 1.3f;

// The destination's label and a door sign beside it must not sit on top of each other: a sign
// saying the same already names the place, so the label goes; another sign gets the label raised over it.
void separateLabelFromSigns(eng::Object& destination, const std::string& label,
                            const std::vector<campus::RoomSign>& signs) {
  eng::Object* labelSign = nullptr;
  for (eng::Object* c : destination.children())
    if (c->name() == "DestinationSign") labelSign = c;
  if (!labelSign) return;
  const Vec3 at = destination.position();
  float raiseTo = 0;
  for (const campus::RoomSign& s : signs) {
    if (std::hypot(s.at.x - at.x, s.at.z - at.z) > kSignNeighbourhood) continue;
    if (s.text == label) {
      labelSign->setActive(false);
      return;
    }
    raiseTo = std::max(raiseTo, s.at.y - at.y + kLabelOverSign);
  }
  if (raiseTo > labelSign->localPosition().y) labelSign->setLocalPosition({0, raiseTo, 0});
}

// A goal's trigger drawn as a pad on the ground, a rim round a face with a bright centre: seen
// from the camera behind the character it reads as the place to stand, where a standing
// cylinder read as an obstacle. The beacon's light and ripples stand on it while it is the goal.
void dressGoalPad(eng::Object& marker, Color face) {
  face.a = 1;
  auto* body = marker.getComponent<eng::MeshRenderer>();
  if (!body) return;
  const float d = std::min(body->size.x, body->size.z) * 0.95f;
  auto disc = [&](eng::MeshRenderer& r, float diameter, float height, Color c) {
    r.shape = eng::MeshShape::Cylinder;
    r.size = {diameter, height, diameter};
    r.offset = {0, height / 2, 0};
    r.color = c;
    r.castShadows = false;
  };
  disc(*body, d, 0.05f, campus::shade(face, -0.35f));
  disc(marker.addComponent<eng::MeshRenderer>(), d - 0.3f, 0.07f, face);
  disc(marker.addComponent<eng::MeshRenderer>(), d * 0.35f, 0.09f, campus::shade(face, 0.55f));
}

CharacterLook toLook(const campus::LookDef& l) { return {l.shirt, l.legs, l.feminine}; }

// The guard's uniform, for guards the data leaves undressed.
const CharacterLook kGuardLook{Color::rgb(30, 40, 70), Color::rgb(25, 25, 35), false};

eng::Object& makeWalkingGuard(eng::Engine& e, eng::Object& parent, const campus::GuardDef& g) {
  eng::Object& o = e.createObject(g.name, &parent);
  o.setPosition(ground(g.at));
  eng::Object& end = e.createObject(g.name + "_End", &parent);
  end.setPosition(ground(g.to));
  o.addComponent<eng::NavMeshAgent>();
  o.addComponent<eng::Animator>().controller = makeWalkAnimatorController("speed");
  auto& walk = o.addComponent<GuardWalk>();
  walk.walkEndPoint = end;
  walk.speed = g.speed;
  const CharacterLook look = g.look ? toLook(*g.look) : kGuardLook;
  auto& h = o.addComponent<eng::Humanoid>();
  h.shirt = look.shirt;
  h.legs = look.legs;
  h.feminine = look.feminine;
  return o;
}

eng::Object& makeProp(eng::Engine& e, eng::Object& parent, const campus::PropDef& p) {
  eng::Object& o = e.createObject(p.name, &parent);
  o.setPosition(p.at);
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = p.sphere ? eng::MeshShape::Sphere : eng::MeshShape::Box;
  r.size = p.size;
  r.offset = {0, p.size.y / 2, 0};
  r.color = p.color;
  return o;
}

eng::Object& makeTrail(eng::Engine& e, eng::Object& parent, std::string name, Vec3 from, Vec3 to, Color color,
                       float markerScale = 1) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  auto& trail = o.addComponent<VEFootTrail>();
  trail.from = from;
  trail.to = to;
  trail.color = color;
  trail.markerScale = markerScale;
  return o;
}

struct BuiltLevel {
  LevelObject object;
  eng::Object* carPoint = nullptr;
};

BuiltLevel buildLevel(eng::Engine& e, eng::Object& allLevels, GTGamePlayManager& runner, eng::Object& defaultPlayer,
                      int index, const LevelDef& def, const std::vector<campus::RoomSign>& roomSigns) {
  BuiltLevel built;
  LevelObject& l = built.object;
  l = makeLevelObject(e, allLevels, index, ground(def.start), def.yaw, ground(def.destination), def.label);
  separateLabelFromSigns(*l.destination, def.label, roomSigns);
  dressGoalPad(*l.destination, hud::kGoalGold);
  eng::Object& root = *l.root;
  VELevelParameters& params = *l.params;

  eng::Object* character = &defaultPlayer;
  if (def.character) {
    PlayerCharacterSettings s;
    s.position = ground(def.start);
    s.yaw = def.yaw;
    s.smoothMove = kPlayerSmoothMove;
    s.look = toLook(*def.character);
    character = &makePlayerCharacter(e, &root, "Character_" + std::to_string(index), s);
    character->setActive(false);
    params._character = *character;
  } else if (index >= kFirstLevelWithOwnCharacter) {
    e.log().warning("campus: level " + std::to_string(index) +
                    " has no character of its own; the switch will find none for it");
  }

  eng::Object& props = e.createObject("LevelProps", &root);
  for (const auto& w : def.walkers)
    makeRandomWalker(e, &props, w.name, ground(w.a), ground(w.b), w.speed, toLook(w.look));
  for (const auto& g : def.guards) makeWalkingGuard(e, props, g);
  for (const auto& p : def.props) makeProp(e, props, p);

  // The way on foot leads to the car when there is one, else to the destination.
  const Vec3 firstGoal = def.car ? ground(def.car->carPoint) : ground(def.destination);
  eng::Object& foot = makeTrail(e, root, "PlayerFootpoints", ground(def.start), firstGoal, hud::kGoalGold);
  params._playerFootpoints = foot;

  if (def.car) {
    const campus::CarDef& c = *def.car;
    eng::Object& car = makeCar(e, &root, ground(c.at), c.yaw);
    params._vehicle = car;
    auto* drive = car.getComponent<CarDriveControl>();
    drive->topSpeed = kCarTopSpeed;
    car.addComponent<VECarSeat>();
    car.addComponent<VECarWheels>();
    eng::Object& carPoint = makeTriggerMarker(e, &root, "CarPoint", GTConstants::kTagCarPoint, ground(c.carPoint),
                                              {2, 2, 2}, Color::rgb(240, 200, 40, 120));
    dressGoalPad(carPoint, hud::kGoalGold);
    params._carPos = carPoint;
    built.carPoint = &carPoint;
    if (VEPlayerTriggerHandler* h = character->getComponent<VEPlayerTriggerHandler>(); h && character != &defaultPlayer)
      h->carPoint = carPoint;
    Vec3 driveTo = ground(def.destination);
    if (c.playerPoint) {
      eng::Object& playerPoint = makeTriggerMarker(e, &root, "PlayerPoint", GTConstants::kTagPlayerPoint,
                                                   ground(*c.playerPoint), {3, 2, 3}, Color::rgb(60, 160, 255, 120));
      dressGoalPad(playerPoint, Color::rgb(60, 160, 255));
      params._playerPoint = playerPoint;
      car.getComponent<VECarTriggerHandler>()->playerPoint = playerPoint;
      driveTo = ground(*c.playerPoint);
    }
    eng::Object& carTrail = makeTrail(e, root, "CarFootpoints", ground(c.carPoint), driveTo, kCarTrailColor, kCarTrailScale);
    carTrail.setActive(false);
    params._carFootpoints = carTrail;
  }

  if (def.chaser) {
    eng::Object& guard = makeChasingGuard(e, &root, ground(def.chaser->at), *character, runner, def.chaser->speed);
    params._guardForChasing = guard;
    hud::stageChase(guard, *character);
  }

  if (def.cutScene) {
    CharacterLook actor = def.character ? toLook(*def.character) : PlayerCharacterSettings{}.look;
    params._haveCutScene = true;
    params.cutSceneTime = def.cutScene->seconds;
    eng::Object* standsFor = nullptr;
    for (eng::Object* c : props.children())
      if (!def.cutScene->standsFor.empty() && c->name() == def.cutScene->standsFor) standsFor = c;
    params._cutScene =
        campus::buildCutScene(e, root, *def.cutScene, actor, {&props, &foot, l.destination, standsFor});
  }
  return built;
}

}  // namespace

void buildCampusLevels(eng::Engine& e, GTGamePlayUIManager& ui) {
  std::vector<std::string> warnings;
  std::string error;
  const std::string path = campus::defaultCampusPath();
  std::optional<CampusData> data = campus::loadCampusData(path, warnings, error);
  for (const std::string& w : warnings) e.log().warning("campus: " + w);
  if (!data) {
    e.log().error("campus: " + error + "; the gameplay scene has no levels");
    eng::Object& env = e.createObject("Environment");
    makeStaticBox(e, &env, "Ground", {0, -0.25f, 0}, {100, 0.5f, 100}, Color::rgb(110, 160, 90));
    auto& runner = e.createObject("GameplayManager").addComponent<GTGamePlayManager>();
    runner._gpUIManager = ui;
    runner.environment = env;
    return;
  }
  buildCampusLevels(e, ui, *data);
}

void buildCampusLevels(eng::Engine& e, GTGamePlayUIManager& ui, const CampusData& data) {
  eng::Object& environment = campus::buildCampusEnvironment(e, data);
  campus::addCampusLife(e, environment, data);
  environment.setActive(false);  // the runner brings it up when it is enabled

  // The camera comes before every character: its physics step then runs before theirs, so the
  // first step of a level already walks along the view the level starts with.
  eng::Object& rig = makeFootCameraRig(e, environment);
  rig.setActive(false);  // the switch shows it with the character

  PlayerCharacterSettings defaults;
  defaults.position = ground(data.defaultStart);
  defaults.smoothMove = kPlayerSmoothMove;
  eng::Object& player = makeDefaultCharacter(e, defaults);

  eng::Object& schoolBag = e.createObject("SchoolBag");
  schoolBag.setPosition(data.schoolBag);
  buildSchoolBag(e, schoolBag);

  eng::Object& allLevels = e.createObject("AllLevels");
  auto& runner = e.createObject("GameplayManager").addComponent<GTGamePlayManager>();

  std::vector<campus::RoomSign> signs;
  for (const campus::RoomDef& r : data.rooms)
    for (campus::RoomSign& s : campus::roomSigns(r)) signs.push_back(std::move(s));

  std::vector<BuiltLevel> levels;
  for (size_t i = 0; i < data.levels.size(); ++i) {
    levels.push_back(buildLevel(e, allLevels, runner, player, int(i), data.levels[i], signs));
    runner._levelsParms.push_back(levels.back().object.root);
  }

  // The camera, the kit and the default character's car point follow the level being loaded;
  // the switch chooses the on-foot character the same way when it is created.
  const int selected = GTSessionManager::_selectedLvl;
  eng::Object* onFoot = &player;
  if (selected >= 0 && size_t(selected) < levels.size()) {
    BuiltLevel& l = levels[size_t(selected)];
    if (selected >= kFirstLevelWithOwnCharacter && l.object.params->_character)
      onFoot = l.object.params->_character.get();
    if (onFoot == &player && l.carPoint) player.getComponent<VEPlayerTriggerHandler>()->carPoint = *l.carPoint;
  }

  aimFootCameraRig(rig, *onFoot);
  eng::Object& kit = e.createObject("PlayerKit");
  auto& kitFollow = kit.addComponent<smoothFollowPosition>();
  kitFollow.target = *onFoot;
  kitFollow.distance = 0;
  kitFollow.height = 2.3f;
  kitFollow.heightDamping = 8;
  // Nothing to draw: the mission display's own arrow over the head points the way.
  kit.setActive(false);

  auto& sw = e.createObject("SwitchState").addComponent<SwitchState>();
  sw.mainCamera = rig;
  sw.playerKit = kit;
  sw.all_levels = allLevels;
  sw.pCharacter = player;

  runner._gpUIManager = ui;
  runner._TPPlayer = player;
  runner._TPCamera = rig.getComponent<smoothFollowPosition>();
  runner.schoolBag = schoolBag;
  runner.environment = environment;
  campus::castCampusPeople(e);
}

}  // namespace game
