// The first campus: a walled square of ground with the school's places along its
// sides, and the 20 levels, each a walk (or a drive) from its start to one place.
// Objects a script may look for: "Player", "FootCameraRig/MainCamera", "AllLevels/Level_<n>",
// "Level_<n>/Destination", "Level_3/Car", "CarPoint", "SchoolBag", "GameplayManager".
#include "game/scenes/GameplayLevels.h"

#include <array>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/core/GTConstants.h"
#include "game/core/GTSessionManager.h"
#include "game/level/GTGamePlayManager.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/SwitchState.h"
#include "game/level/VECarTriggerHandler.h"
#include "game/level/VELevelParameters.h"
#include "game/level/VEPlayerTriggerHandler.h"
#include "game/level/smoothFollowPosition.h"
#include "game/ui/gameplay/GTGamePlayUIManager.h"

namespace game {

namespace {

using eng::Color;
using eng::Vec3;

// The campus is a square of this half width, metres; the main gate opens in the south wall.
constexpr float kHalf = 50;
constexpr float kWallHeight = 3;
constexpr Vec3 kDefaultStart{0, 0, -38};
// The guard is a little slower than the player (about 4 m/s), so only a player who dawdles is caught.
constexpr float kGuardSpeed = 3.2f;
constexpr int kLevelCount = 20;
constexpr int kCarLevel = 3;
constexpr int kCutSceneLevel = 4;
constexpr int kChaseLevel = 19;
constexpr int kFirstLevelWithOwnCharacter = 11;

struct Place {
  const char* name;
  Vec3 centre;    // of the building
  Vec3 size;      // of the building
  Color color;
};

// Buildings along the walls; each level's destination stands at a door.
const std::array<Place, 11> kPlaces = {{
    {"AdmissionBlock", {0, kWallHeight / 2, -20}, {14, kWallHeight, 6}, Color::rgb(200, 180, 140)},
    {"ClassroomBlock", {-38, 2, 0}, {16, 4, 30}, Color::rgb(190, 120, 90)},
    {"Cafeteria", {38, 2, 8}, {16, 4, 18}, Color::rgb(220, 200, 120)},
    {"ConcertHall", {-32, 3, 36}, {24, 6, 18}, Color::rgb(150, 110, 170)},
    {"OfficeBlock", {38, 2, -24}, {16, 4, 16}, Color::rgb(160, 160, 180)},
    {"Library", {0, 3, 44}, {22, 6, 10}, Color::rgb(120, 150, 190)},
    {"CommonRoom", {38, 2, 34}, {16, 4, 16}, Color::rgb(230, 160, 180)},
    {"StoreRoom", {-40, 1.5f, -36}, {12, 3, 10}, Color::rgb(120, 110, 100)},
    {"SoccerGoalNorth", {12, 1, 30}, {6, 2, 0.5f}, Color::rgb(250, 250, 250)},
    {"SoccerGoalSouth", {12, 1, 12}, {6, 2, 0.5f}, Color::rgb(250, 250, 250)},
    {"Corridor", {-14, 1.5f, 4}, {3, 3, 20}, Color::rgb(180, 170, 160)},
}};

struct LevelPlan {
  Vec3 start;
  Vec3 destination;
  const char* label;
};

// Index = level. Destinations sit in front of the buildings above, a 20 to 90 m walk from the start.
const std::array<LevelPlan, kLevelCount> kLevels = {{
    {kDefaultStart, {0, 0, -26}, "Admission Desk"},
    {kDefaultStart, {-28, 0, -6}, "Classroom"},
    {kDefaultStart, {28, 0, 2}, "Cafeteria"},
    {{-30, 0, -20}, {6, 0, -46}, "Main Gate"},
    {kDefaultStart, {-26, 0, 25}, "Concert Hall"},
    {kDefaultStart, {28, 0, -20}, "Principal's Office"},
    {kDefaultStart, {28, 0, -28}, "Staff Room"},
    {kDefaultStart, {12, 0, 21}, "Ground"},
    {kDefaultStart, {-10, 0, 12}, "Corridor"},
    {kDefaultStart, {8, 0, 27}, "Ground"},
    {kDefaultStart, {-28, 0, 8}, "English Class"},
    {kDefaultStart, {-28, 0, 14}, "Party Classroom"},
    {{20, 0, -38}, {28, 0, 12}, "Cafeteria"},
    {{-20, 0, -38}, {20, 0, 24}, "Helan"},
    {{0, 0, 10}, {-28, 0, -12}, "Science Class"},
    {{20, 0, -10}, {-16, 0, 26}, "Empty Classroom"},
    {{-20, 0, -10}, {28, 0, 30}, "Girls Common Room"},
    {{30, 0, -40}, {0, 0, 37}, "Library"},
    {{20, 0, 30}, {-34, 0, -29}, "Store Room"},
    {{0, 0, 22}, {0, 0, -54}, "Outside The School"},
}};

CharacterLook levelCharacterLook(int level) {
  CharacterLook look;
  look.feminine = true;
  look.shirt = Color::rgb(80 + 15 * (level % 8), 40 + 20 * (level % 5), 160 - 10 * (level % 7));
  look.legs = Color::rgb(50, 50, 90);
  return look;
}

eng::Object& buildEnvironment(eng::Engine& e) {
  eng::Object& env = e.createObject("Environment");
  eng::Object& light = e.createObject("Sun", &env);
  light.setRotation(eng::Quat::euler(50, -30, 0));
  light.addComponent<eng::Light>();

  makeStaticBox(e, &env, "Ground", {0, -0.25f, 0}, {2 * kHalf + 20, 0.5f, 2 * kHalf + 20}, Color::rgb(110, 160, 90));
  const Color wall = Color::rgb(170, 150, 130);
  makeStaticBox(e, &env, "WallNorth", {0, kWallHeight / 2, kHalf}, {2 * kHalf, kWallHeight, 1}, wall);
  makeStaticBox(e, &env, "WallEast", {kHalf, kWallHeight / 2, 0}, {1, kWallHeight, 2 * kHalf}, wall);
  makeStaticBox(e, &env, "WallWest", {-kHalf, kWallHeight / 2, 0}, {1, kWallHeight, 2 * kHalf}, wall);
  // The south wall leaves the main gate open between x = -4 and x = 8.
  makeStaticBox(e, &env, "WallSouthWest", {-27, kWallHeight / 2, -kHalf}, {46, kWallHeight, 1}, wall);
  makeStaticBox(e, &env, "WallSouthEast", {29, kWallHeight / 2, -kHalf}, {42, kWallHeight, 1}, wall);
  for (const Place& p : kPlaces) makeStaticBox(e, &env, p.name, p.centre, p.size, p.color);

  eng::Object& gateSign = e.createObject("MainGateSign", &env);
  gateSign.setPosition({2, 4.5f, -kHalf});
  gateSign.addComponent<eng::TextSign>().text = "School Main Gate";
  return env;
}

}  // namespace

void buildLevelPlay(eng::Engine& e, GTGamePlayUIManager& ui) {
  eng::Object& environment = buildEnvironment(e);
  environment.setActive(false);  // the runner brings it up when it is enabled

  PlayerCharacterSettings defaults;
  defaults.position = kDefaultStart;
  eng::Object& player = makeDefaultCharacter(e, defaults);

  eng::Object& schoolBag = e.createObject("SchoolBag");
  schoolBag.setPosition({-3, 0, -25});
  auto& bag = schoolBag.addComponent<eng::MeshRenderer>();
  bag.size = {0.5f, 0.6f, 0.3f};
  bag.offset = {0, 0.3f, 0};
  bag.color = Color::rgb(200, 60, 160);

  eng::Object& allLevels = e.createObject("AllLevels");
  eng::Object& runnerObject = e.createObject("GameplayManager");
  auto& runner = runnerObject.addComponent<GTGamePlayManager>();

  std::array<LevelObject, kLevelCount> levels;
  for (int i = 0; i < kLevelCount; ++i) {
    const LevelPlan& plan = kLevels[size_t(i)];
    levels[size_t(i)] = makeLevelObject(e, allLevels, i, plan.start, 0, plan.destination, plan.label);
    runner._levelsParms.push_back(levels[size_t(i)].root);
  }

  // From level 11 on, each level has its own character, waiting at its start.
  for (int i = kFirstLevelWithOwnCharacter; i < kLevelCount; ++i) {
    PlayerCharacterSettings s;
    s.position = kLevels[size_t(i)].start;
    s.look = levelCharacterLook(i);
    eng::Object& c = makePlayerCharacter(e, levels[size_t(i)].root, "Character_" + std::to_string(i), s);
    c.setActive(false);
    levels[size_t(i)].params->_character = c;
  }

  // Level 3: walk to the car, then drive it out of the main gate. Markers show the way.
  {
    LevelObject& l = levels[kCarLevel];
    eng::Object& car = makeCar(e, l.root, {-24, 0, -24}, 90);
    l.params->_vehicle = car;
    // Straight to the player's right at the start, so a sideways push walks there.
    eng::Object& carPoint = makeTriggerMarker(e, l.root, "CarPoint", GTConstants::kTagCarPoint, {-26, 0, -20},
                                              {1.5f, 2, 1.5f}, Color::rgb(240, 200, 40, 120));
    l.params->_carPos = carPoint;
    eng::Object& foot = e.createObject("PlayerFootpoints", l.root);
    eng::Object& drive = e.createObject("CarFootpoints", l.root);
    for (int k = 0; k < 4; ++k) {
      auto marker = [&](eng::Object& parent, Vec3 p) {
        eng::Object& m = e.createObject("Point_" + std::to_string(k), &parent);
        m.setPosition(p);
        auto& r = m.addComponent<eng::MeshRenderer>();
        r.shape = eng::MeshShape::Sphere;
        r.size = {0.4f, 0.4f, 0.4f};
        r.color = Color::rgb(250, 230, 60);
        r.castShadows = false;
      };
      marker(foot, lerp(Vec3(-29, 0.3f, -20), Vec3(-26, 0.3f, -20), float(k) / 3));
      marker(drive, lerp(Vec3(-18, 0.3f, -30), Vec3(6, 0.3f, -44), float(k) / 3));
    }
    drive.setActive(false);
    l.params->_playerFootpoints = foot;
    l.params->_carFootpoints = drive;
    player.getComponent<VEPlayerTriggerHandler>()->carPoint = carPoint;
  }

  // Level 4: the friend's performance plays as a cut-scene once the hall is reached.
  {
    LevelObject& l = levels[kCutSceneLevel];
    eng::Object& performer = e.createObject("Performer", l.root);
    performer.setPosition({-32, 0, 22});
    performer.setRotation(eng::Quat::euler(0, 180, 0));
    performer.addComponent<eng::Humanoid>().feminine = true;
    l.params->_haveCutScene = true;
    l.params->_cutScene = makeCutScene(e, l.root, "CutScene", {-32, 0, 22}, "Your friend takes a bow!");
  }

  // Level 8: a girl with a hand bag walks up and down the corridor.
  makeRandomWalker(e, levels[8].root, "CorridorGirl", {-11, 0, -4}, {-11, 0, 14}, 1.4f,
                   {Color::rgb(230, 90, 120), Color::rgb(60, 40, 80), true});

  // Level 19: a guard comes from behind and chases the player to the gate.
  {
    LevelObject& l = levels[kChaseLevel];
    eng::Object& target = *l.params->_character.get();
    l.params->_guardForChasing = makeChasingGuard(e, l.root, {0, 0, 36}, target, runner, kGuardSpeed);
  }

  // The camera and the kit follow whoever plays on foot: from level 11 the level's own character
  // (the switch decides the same way when it is created).
  const int selected = GTSessionManager::_selectedLvl;
  eng::Object* onFoot = &player;
  if (selected >= kFirstLevelWithOwnCharacter && selected < kLevelCount)
    onFoot = levels[size_t(selected)].params->_character.get();

  eng::Object& rig = makeFootCameraRig(e, *onFoot);
  rig.setActive(false);  // the switch shows it with the character
  eng::Object& kit = e.createObject("PlayerKit");
  auto& kitFollow = kit.addComponent<smoothFollowPosition>();
  kitFollow.target = *onFoot;
  kitFollow.distance = 0;
  kitFollow.height = 2.3f;
  kitFollow.heightDamping = 8;
  auto& arrow = kit.addComponent<eng::MeshRenderer>();
  arrow.shape = eng::MeshShape::Sphere;
  arrow.size = {0.25f, 0.25f, 0.25f};
  arrow.color = Color::rgb(255, 220, 0);
  arrow.castShadows = false;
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
}

}  // namespace game
