// The on-foot camera as the game builds it: behind the character at the start and after every
// placement, its own yaw the heading the stick walks along, turned only by the look axes (bar a
// slow drift back behind after a while of running straight on), and never with a wall between
// itself and the character's head.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/platform/InputRouter.h"
#include "engine/physics/Physics.h"
#include "game/core/PlayerSettings.h"
#include "game/level/CameraSight.h"
#include "game/level/Character_Controller.h"
#include "game/level/LevelAuthoring.h"
#include "game/level/VEOrbitCamera.h"

using namespace eng;

namespace {

float flatCos(Vec3 a, Vec3 b) { return (a.x * b.x + a.z * b.z) / (std::hypot(a.x, a.z) * std::hypot(b.x, b.z)); }

struct World {
  Engine engine;
  PhysicsSystem& physics = engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  Object *player = nullptr, *rig = nullptr, *cam = nullptr;
  VEOrbitCamera* orbit = nullptr;

  void build(float yaw, const std::function<void(Engine&)>& extra = {}) {
    engine.log().setEcho(false);
    engine.buildObjects([&](Engine& e) {
      game::makeStaticBox(e, nullptr, "Ground", {0, -0.25f, 0}, {200, 0.5f, 200}, {});
      game::PlayerCharacterSettings s;
      s.yaw = yaw;
      player = &game::makePlayerCharacter(e, nullptr, "Player", s);
      rig = &game::makeFootCameraRig(e, *player);
      cam = rig->findChild("MainCamera");
      orbit = cam->getComponent<VEOrbitCamera>();
      if (extra) extra(e);
    });
    engine.tick();
  }
  Vec3 head() const { return player->position() + Vec3(0, 1.6f, 0); }
  void look(float x, float y) {
    engine.input().setAxis("Joystick Move X", InputSource::Controller, x);
    engine.input().setAxis("Joystick Move Y", InputSource::Controller, y);
  }
  void stick(float h, float v) {
    engine.input().setAxis("Horizontal", InputSource::Script, h);
    engine.input().setAxis("Vertical", InputSource::Script, v);
  }
};

// Whatever way the character faces at the start, or is turned to when it is placed again (a
// level start, a hand-back from the car), the camera is behind it and forward walks away from it.
TEST(OrbitCamera, StartsBehindTheCharacterAndForwardWalksWhereItLooks) {
  for (float yaw : {0.0f, 135.0f, -100.0f}) {
    SCOPED_TRACE("yaw " + std::to_string(yaw));
    World w;
    w.build(yaw);
    Engine& engine = w.engine;
    Object *player = w.player, *cam = w.cam, *rig = w.rig;
    auto head = [&] { return w.head(); };
    auto stick = [&](float h, float v) { w.stick(h, v); };
    EXPECT_GT(flatCos(cam->forward(), player->forward()), 0.99f);
    EXPECT_NEAR(deltaAngle(cam->localEulerAngles().y, cam->eulerAngles().y), 0, 0.01f) << "own yaw is world yaw";
    EXPECT_LT(distance(cam->position(), head()), 5.6f);
    EXPECT_GT(dot(head() - cam->position(), cam->forward()), 5) << "looking at the head";

    const Vec3 from = player->position();
    stick(0, 1);
    engine.runFor(1);
    stick(0, 0);
    EXPECT_GT(flatCos(player->position() - from, cam->forward()), 0.95f);

    // Placed elsewhere facing another way, as the level runner and the car's door do.
    player->setPosition({30, 0, 30});
    player->setRotation(Quat::euler(0, yaw + 90, 0));
    engine.tick();
    EXPECT_GT(flatCos(cam->forward(), player->forward()), 0.99f) << "behind it again at once";
    rig->setActive(false);
    player->setRotation(Quat::euler(0, yaw - 60, 0));
    rig->setActive(true);
    engine.tick();
    EXPECT_GT(flatCos(cam->forward(), player->forward()), 0.99f) << "behind it when shown again";
  }
}

class OrbitCameraTest : public ::testing::Test, public World {};

TEST_F(OrbitCameraTest, LookAxesOrbitWithinThePitchRangeAndOnlyTheyTurnTheView) {
  build(0);
  look(1, 0);
  engine.runFor(0.5f);
  const float turned = orbit->yaw();
  EXPECT_NEAR(turned, 90, 5) << "half a second at full right stick";
  EXPECT_GT(cam->forward().x, 0.9f) << "turned right";
  look(0, -1);
  engine.runFor(3);
  EXPECT_FLOAT_EQ(orbit->pitch(), orbit->maxPitch) << "held down, it stops at the lowest look";
  EXPECT_LT(cam->forward().y, -0.8f) << "looking down at the path";
  look(0, 1);
  engine.runFor(3);
  EXPECT_FLOAT_EQ(orbit->pitch(), orbit->minPitch);
  look(0, 0);
  engine.setTimeScale(0);  // a pause dialog: the view stays as the player left it
  engine.runFor(1);
  EXPECT_NEAR(orbit->yaw(), turned, 1e-3f);
  engine.setTimeScale(1);
  engine.runFor(9);
  EXPECT_NEAR(orbit->yaw(), turned, 1e-3f) << "left alone standing, the view stays where the player put it";
  EXPECT_NEAR(orbit->pitch(), orbit->restPitch, 2) << "only the pitch settles back";

  // Walks in every direction of the stick, short or held, leave the view's heading alone; so
  // does running straight on, where the character already faces the way the view looks.
  const std::pair<Vec2, float> walks[] = {{{1, 0}, 0.1f}, {{-1, 0}, 0.6f}, {{0, -1}, 1.5f}, {{1, 1}, 0.3f},
                                          {{0.34f, 0.94f}, 5}, {{0, 1}, 4}};
  for (auto [push, seconds] : walks) {
    stick(push.x, push.y);
    engine.runFor(seconds);
    stick(0, 0);
    engine.runFor(1);
    EXPECT_NEAR(deltaAngle(turned, orbit->yaw()), 0, 1) << push.x << ", " << push.y << " for " << seconds << " s";
  }
}

// The slow drift back closes only the gap the stick did not make, and only after a while of
// running straight on: a character turned by something else (a shove, a scripted turn) gets the
// view back behind it, while the stick's own turn is never chased.
TEST_F(OrbitCameraTest, DriftsBackBehindOnlyAfterRunningStraightOnForAWhile) {
  build(0);
  auto* mover = player->getComponent<Character_Controller>();
  ASSERT_TRUE(mover);
  mover->setEnabled(false);  // the facing stays where it is put, as if something else held it
  player->setRotation(Quat::euler(0, 40, 0));
  engine.runFor(3);
  EXPECT_NEAR(orbit->yaw(), 0, 1e-3f) << "standing: no drift";
  mover->setEnabled(true);
  stick(0.05f, 1);  // a stick a hair off straight still counts as straight on
  engine.runFor(0.2);
  mover->setEnabled(false);
  player->setRotation(Quat::euler(0, 40, 0));
  auto* controller = player->getComponent<CharacterController>();
  for (int i = 0; i < 60 * 8; ++i) {
    controller->move(player->forward() * (4.0f / 60));
    engine.tick();
    if (i == 60) EXPECT_NEAR(orbit->yaw(), 0, 1) << "not yet: under two seconds of running";
  }
  EXPECT_NEAR(orbit->yaw(), 40 - 90 * 0.05f, 6) << "drifted to behind the character, less the stick's own turn";
  EXPECT_GT(orbit->yaw(), 15) << "gently, but within a few seconds";
}

// The player's look settings: each device's sensitivity multiplies the turn the same input
// makes, invert flips which way up the pitch goes, and the scripted look is left as it is.
TEST_F(OrbitCameraTest, LookSensitivityScalesEachDevicesTurnAndInvertFlipsThePitch) {
  build(0);
  game::PlayerSettings& settings = game::PlayerSettings::install(engine);
  auto turn = [&](InputSource source, float x, float y) {
    const float yaw = orbit->yaw(), pitch = orbit->pitch();
    for (int i = 0; i < 10; ++i) {
      engine.input().setAxis("Joystick Move X", source, x);
      engine.input().setAxis("Joystick Move Y", source, y);
      engine.tick();
    }
    engine.input().clearSource(source);
    engine.tick();
    return std::pair(deltaAngle(yaw, orbit->yaw()), orbit->pitch() - pitch);
  };
  const float mouseTurn = turn(InputSource::Mouse, 0.3f, 0).first;
  ASSERT_GT(mouseTurn, 5);
  settings.set(game::PlayerSettings::kMouseSensitivity, 2);
  EXPECT_NEAR(turn(InputSource::Mouse, 0.3f, 0).first, 2 * mouseTurn, 0.05f) << "sensitivity 2 turns twice as far";
  EXPECT_NEAR(turn(InputSource::Controller, 0.3f, 0).first, mouseTurn, 0.05f) << "the stick keeps its own";
  settings.set(game::PlayerSettings::kStickSensitivity, 0.5f);
  EXPECT_NEAR(turn(InputSource::Controller, 0.3f, 0).first, mouseTurn / 2, 0.05f);
  EXPECT_NEAR(turn(InputSource::Script, 0.3f, 0).first, mouseTurn, 0.05f) << "scripts drive the look unscaled";

  settings.set(game::PlayerSettings::kMouseSensitivity, 1);
  const float upPitch = turn(InputSource::Mouse, 0, 0.3f).second;
  EXPECT_LT(upPitch, -1) << "mouse up looks up";
  settings.set(game::PlayerSettings::kInvertVertical, 1);
  EXPECT_NEAR(turn(InputSource::Mouse, 0, 0.3f).second, -upPitch, 0.05f) << "inverted: mouse up looks down";
  EXPECT_GT(turn(InputSource::Controller, 0, 0.3f).second, 0) << "the stick is inverted too";
}

// With drift-back off the view stays where the player left it: no drift behind after running
// straight on, and no pitch settling back either.
TEST_F(OrbitCameraTest, DriftBackOffKeepsTheViewWhereThePlayerLeftIt) {
  build(0);
  game::PlayerSettings::install(engine).set(game::PlayerSettings::kDriftBack, 0);
  look(0, 1);
  engine.runFor(0.2);
  look(0, 0);
  const float pitch = orbit->pitch();
  ASSERT_LT(pitch, orbit->restPitch - 10);
  auto* mover = player->getComponent<Character_Controller>();
  mover->setEnabled(false);
  player->setRotation(Quat::euler(0, 40, 0));
  stick(0, 1);
  auto* controller = player->getComponent<CharacterController>();
  for (int i = 0; i < 60 * 8; ++i) {
    controller->move(player->forward() * (4.0f / 60));
    engine.tick();
  }
  EXPECT_NEAR(orbit->yaw(), 0, 1e-3f) << "eight seconds running straight on, and no drift";
  EXPECT_NEAR(orbit->pitch(), pitch, 1e-3f);
}

// The devices through the window's event stream: the right stick, the mouse dragged with its
// right button, and a finger dragged on the right half of a touch screen all turn the camera.
TEST_F(OrbitCameraTest, TheRightStickTheMouseAndATouchDragTurnTheCamera) {
  build(0);
  InputRouter router(engine);
  router.setSizes(1600, 900, 1600, 900);
  auto turnedBy = [&](const std::function<void()>& perFrame) {
    const float before = orbit->yaw();
    for (int i = 0; i < 20; ++i) {
      perFrame();
      router.finishPump();
      engine.tick();
    }
    return deltaAngle(before, orbit->yaw());
  };
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
  e.caxis.value = 32767;
  router.handle(e);
  EXPECT_GT(turnedBy([] {}), 30) << "right stick held right";
  e.caxis.value = 0;
  router.handle(e);
  EXPECT_EQ(turnedBy([] {}), 0) << "stick released";

  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  router.handle(e);
  EXPECT_LT(turnedBy([&] {
              SDL_Event m{};
              m.type = SDL_MOUSEMOTION;
              m.motion.xrel = -5;
              router.handle(m);
            }),
            -15)
      << "mouse dragged left with the right button";

  e = {};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 3;
  e.tfinger.x = 0.75f;
  e.tfinger.y = 0.5f;
  router.handle(e);
  EXPECT_GT(turnedBy([&] {
              SDL_Event m = e;
              m.type = SDL_FINGERMOTION;
              m.tfinger.dx = 0.004f;
              router.handle(m);
            }),
            15)
      << "finger dragged right on the right half";
}

// The keys run where the view says: W ahead, W+D the diagonal at 45 degrees to the right, each a
// straight line; Q and E turn the view.
TEST_F(OrbitCameraTest, KeysRunStraightLinesAlongTheViewAndQAndETurnIt) {
  build(0);
  InputRouter router(engine);
  auto key = [&](SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    router.handle(e);
  };
  const std::pair<std::vector<SDL_Scancode>, float> runs[] = {
      {{SDL_SCANCODE_W}, 0}, {{SDL_SCANCODE_W, SDL_SCANCODE_D}, 45}, {{SDL_SCANCODE_W, SDL_SCANCODE_A}, -45},
      {{SDL_SCANCODE_S, SDL_SCANCODE_D}, 135}, {{SDL_SCANCODE_D}, 90}};
  for (const auto& [keys, wanted] : runs) {
    for (SDL_Scancode k : keys) key(k, true);
    engine.runFor(0.5f);
    const Vec3 a = player->position();
    engine.runFor(1);
    const Vec3 b = player->position();
    engine.runFor(1);
    const Vec3 c = player->position();
    for (SDL_Scancode k : keys) key(k, false);
    engine.runFor(0.5f);
    const float first = std::atan2(b.x - a.x, b.z - a.z) * kRadToDeg, last = std::atan2(c.x - b.x, c.z - b.z) * kRadToDeg;
    EXPECT_NEAR(deltaAngle(orbit->yaw() + wanted, first), 0, 4) << SDL_GetScancodeName(keys.back());
    EXPECT_NEAR(deltaAngle(first, last), 0, 1) << "a straight line";
    EXPECT_GT(distance(a, c), 6) << "at a run";
  }
  key(SDL_SCANCODE_E, true);
  engine.runFor(0.5f);
  key(SDL_SCANCODE_E, false);
  EXPECT_NEAR(orbit->yaw(), 45, 5) << "E turns the view right";
  key(SDL_SCANCODE_Q, true);
  engine.runFor(1);
  key(SDL_SCANCODE_Q, false);
  EXPECT_NEAR(deltaAngle(45, orbit->yaw()), -90, 5) << "Q turns it left";
}

// A wall 2 m behind the character: the camera comes in front of it at once, the line from the
// head stays clear in every frame while the character walks back and forth, and once the way is
// open the camera eases out instead of jumping.
TEST_F(OrbitCameraTest, NeverLetsAWallBetweenItselfAndTheHead) {
  Object* wall = nullptr;
  build(0, [&](Engine& e) {
    wall = &game::makeStaticBox(e, nullptr, "Wall", {0, 2, -2.5f}, {20, 4, 1}, {});
  });
  const LayerMask walls = LayerMask(1) << game::kWallLayer;
  auto clear = [&] {
    RaycastHit hit;
    const Vec3 to = cam->position() - head();
    return !physics.raycast(head(), to, hit, to.length(), walls) && !physics.checkSphere(cam->position(), 0.15f, walls);
  };
  EXPECT_TRUE(clear());
  EXPECT_LT(distance(cam->position(), head()), 2);
  int blocked = 0;
  for (int i = 0; i < 240; ++i) {
    stick(0, i < 120 ? 1.0f : -1.0f);  // away, then back towards the wall (turning round)
    engine.tick();
    blocked += !clear();
  }
  EXPECT_EQ(blocked, 0);
  stick(0, 0);
  player->setPosition({0, 0, 0});
  player->setRotation(Quat::identity());
  engine.runFor(3);
  wall->setActive(false);
  float last = distance(cam->position(), head());
  float biggestStep = 0;
  for (int i = 0; i < 120; ++i) {
    engine.tick();
    const float d = distance(cam->position(), head());
    biggestStep = std::max(biggestStep, d - last);
    last = d;
  }
  EXPECT_NEAR(last, orbit->distance, 0.05f) << "back out to its distance";
  EXPECT_LT(biggestStep, 0.2f) << "eased out, no jump";
}

// Where a line of sight first enters an upright capsule (feet at the origin, 1 m of body, 0.5 m round).
TEST(CameraSight, WhereALineFirstEntersAnUprightCapsule) {
  const game::UprightCapsule c{{0, 0.5f, 0}, 1, 0.5f};
  struct Case {
    Vec3 from, to;
    float entry;
  };
  const Case cases[] = {
      {{-2, 1, 0}, {2, 1, 0}, 1.5f / 4},       // through the body's side
      {{0, 3, 0}, {0, -1, 0}, 1.0f / 4},       // down through the top
      {{1, 1.9f, 0}, {-1, 1.9f, 0}, 0.35f},     // across the round top, 0.4 m over its centre: enters at x 0.3
      {{-2, 1, 0.6f}, {2, 1, 0.6f}, -1},       // passes beside
      {{-2, 1, 0}, {-1, 1, 0}, -1},            // stops short
      {{0.2f, 1, 0}, {3, 1, 0}, 0},            // starts inside
      {{-2, -0.3f, 0}, {2, -0.3f, 0}, -1},     // under the feet
  };
  for (const Case& k : cases) {
    const float t = game::capsuleEntry(k.from, k.to, c);
    if (k.entry < 0) EXPECT_LT(t, 0) << k.from.x << " " << k.from.y;
    else EXPECT_NEAR(t, k.entry, 0.01f) << k.from.x << " " << k.from.y;
  }
}

// Low solids (a parked car), a tree's crown and people behind the character: the camera comes
// in front of the first two as it does for walls, and sees through the person, who fades out
// while in the way and comes back once out of it.
TEST_F(OrbitCameraTest, ComesInFrontOfLowSolidsAndCrownsAndFadesPeopleInTheWay) {
  Object *car = nullptr, *tree = nullptr;
  Humanoid* student = nullptr;
  build(0, [&](Engine& e) {
    car = &game::makeStaticBox(e, nullptr, "ParkedCar", {0, 0.7f, -2.5f}, {4, 1.4f, 1.9f}, {});
    car->setLayer(game::kLowSolidLayer);
    tree = &e.createObject("Tree");
    tree->setPosition({0, 0, -3.5f});
    auto& crown = tree->addComponent<ViewBlocker>();
    crown.base = {0, 3, 0};
    crown.radius = 1.4f;
    Object& s = e.createObject("Student");
    s.setPosition({30, 0, 30});
    student = &s.addComponent<Humanoid>();
  });
  auto arm = [&] { return distance(cam->position(), head()); };
  // At rest the line from the head climbs over the car and into the crown.
  tree->setActive(true);
  engine.runFor(0.5f);
  EXPECT_LT(arm(), 2.6f) << "in front of the crown";
  EXPECT_LT(game::capsuleEntry(head(), cam->position(), tree->getComponent<ViewBlocker>()->capsule()), 0);
  tree->setActive(false);
  engine.runFor(2);
  EXPECT_NEAR(arm(), orbit->distance, 0.05f) << "over the car, out to its distance";
  look(0, 1);  // looking up brings the camera down behind the car
  engine.runFor(1);
  look(0, 0);
  RaycastHit hit;
  const Vec3 toCam = cam->position() - head();
  EXPECT_FALSE(physics.raycast(head(), toCam, hit, toCam.length(), LayerMask(1) << game::kLowSolidLayer))
      << "the car is not between";
  EXPECT_LT(arm(), 2.4f);

  car->setActive(false);
  student->object().setPosition({0, 0, -2.5f});
  engine.runFor(1.5f);
  EXPECT_FLOAT_EQ(student->opacity, orbit->fadedOpacity) << "the student between fades";
  EXPECT_GT(arm(), orbit->distance - 0.1f) << "without pulling the camera in";
  EXPECT_FLOAT_EQ(player->getComponent<Humanoid>()->opacity, 1) << "never the character itself";
  student->object().setPosition({3, 0, -2.5f});
  engine.tick();
  EXPECT_LT(student->opacity, 1) << "fades back, not at once";
  engine.runFor(0.5f);
  EXPECT_FLOAT_EQ(student->opacity, 1);
}

// Its back against a wall, the character would have the camera in its head: the camera rises
// over the head to look down instead, and the character goes see-through while the camera is
// that close, solid again once the wall is gone.
TEST_F(OrbitCameraTest, BackToAWallTheCameraRisesOverTheHeadInsteadOfIntoIt) {
  Object *wall = nullptr, *ceiling = nullptr;
  build(0, [&](Engine& e) {
    wall = &game::makeStaticBox(e, nullptr, "Wall", {0, 2, -1.0f}, {20, 4, 1}, {});
    ceiling = &game::makeStaticBox(e, nullptr, "Ceiling", {0, 2.6f, 0}, {20, 0.2f, 20}, {});
    ceiling->setActive(false);
  });
  engine.runFor(1);
  const Vec3 toCam = cam->position() - head();
  EXPECT_GT(toCam.length(), 0.8f) << "not in the head";
  EXPECT_GT(toCam.y, 0.6f) << "over it, looking down";
  EXPECT_LT(cam->forward().y, -0.5f);
  RaycastHit hit;
  EXPECT_FALSE(physics.raycast(head(), toCam, hit, toCam.length(), LayerMask(1) << game::kWallLayer));
  Humanoid* self = player->getComponent<Humanoid>();
  EXPECT_FLOAT_EQ(self->opacity, 1) << "far enough to be seen whole";
  // Under a low ceiling there is no room over the head either: seen from that close, the
  // character goes see-through rather than filling the screen.
  ceiling->setActive(true);
  engine.runFor(1);
  EXPECT_LT(distance(cam->position(), head()), 1.0f);
  EXPECT_LT(self->opacity, 1);
  ceiling->setActive(false);
  wall->setActive(false);
  engine.runFor(3);
  EXPECT_NEAR(orbit->pitch(), orbit->restPitch, 1e-3f) << "the player's own pitch was never touched";
  EXPECT_LT(cam->forward().y, -0.1f);
  EXPECT_GT(cam->forward().y, -0.4f) << "back down behind the character";
  EXPECT_FLOAT_EQ(self->opacity, 1);
}

}  // namespace
