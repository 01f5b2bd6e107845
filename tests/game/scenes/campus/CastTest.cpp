/*
 * Runs the campus's moving parts in a headless engine and reads the outcome from the objects:
 * cut-scenes, the car's wheels, the football match, the admission clerk and the clothes of the
 * cast. The tests that need level or campus data take it from the game's own campus file, so they
 * check that file together with the code that builds from it. Each test follows the same path:
 * build the objects, switch something on or move it, run frames, then look at active flags,
 * animation states, poses or positions. Sixty frames count as one second throughout, so frame
 * counts stand for moments in the action.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/RiggedMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Visual.h"
#include "game/cast/CarBody.h"
#include "game/cast/Cast.h"
#include "game/scenes/campus/CampusCutScenes.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/CampusLife.h"
#include "game/scenes/campus/VECarSeat.h"
#include "game/scenes/campus/VECarWheels.h"
#include "game/scenes/campus/VEDeskClerk.h"
#include "game/scenes/campus/VEFootballMatch.h"
#include "game/level/CarDriveControl.h"
#include "game/level/SwitchState.h"

using namespace eng;
using namespace game;

namespace {

// Uses EXPECT because ASSERT can only be used in a function returning void. A failed load is
// therefore reported here, and the caller carries on with a default CampusData. Warnings are
// dropped.
campus::CampusData gameCampus() {
  std::vector<std::string> warnings;
  std::string error;
  auto data = campus::loadCampusData(campus::defaultCampusPath(), warnings, error);
  EXPECT_TRUE(data) << error;
  return data ? *data : campus::CampusData{};
}

// Counts direct children only, so a camera deeper in the tree is not seen. activeInHierarchy also
// takes the parents into account: with the scene itself switched off the result is 0.
int activeCameras(const Object& root) {
  int n = 0;
  for (const Object* c : root.children())
    if (c->getComponent<Camera>() && c->activeInHierarchy()) ++n;
  return n;
}

// Searches one level down and returns the first match, whether active or not, which is how the
// tests reach a lamp or form that is currently hidden. Returns null when there is none.
Object* child(const Object& root, const std::string& name) {
  for (Object* c : root.children())
    if (c->name() == name) return c;
  return nullptr;
}

// Every level's cut-scene, from the frame it comes on to its end, shows one shot and one camera.
TEST(CutSceneTest, OneShotAndOneCameraAtATimeFromTheFirstFrame) {
  const campus::CampusData data = gameCampus();
  int scenes = 0;
  for (size_t i = 0; i < data.levels.size(); ++i) {
    if (!data.levels[i].cutScene) continue;
    // A fresh engine for each level, so nothing left by one scene can show up in the next.
    Engine e;
    e.log().setEcho(false);
    Object& level = e.createObject("Level_" + std::to_string(i));
    Object& scene = campus::buildCutScene(e, level, *data.levels[i].cutScene, {}, {});
    scene.setActive(true);  // as the runner does at the destination: nothing of it has run yet
    ++scenes;
    // Looks before it runs: the first pass sees frame 0, before anything has been updated, and the
    // last sees frame 350, just short of 6 s.
    for (int frame = 0; frame < 6 * 60; frame += 10) {
      ASSERT_EQ(activeCameras(scene), 1) << "level " << i + 1 << " at frame " << frame;
      int shots = 0;
      for (const Object* c : scene.children())
        if (c->name().rfind("Shot_", 0) == 0 && c->activeInHierarchy()) ++shots;
      ASSERT_EQ(shots, 1) << "level " << i + 1 << " at frame " << frame;
      e.runFrames(10);
    }
  }
  // Levels without a cut-scene are skipped above, so without a minimum the test would pass on data
  // that has none at all.
  EXPECT_GE(scenes, 10);
}

// The scene acts out its caption: who does what a second or two in.
TEST(CutSceneTest, ThePeopleActOutTheCaption) {
  const campus::CampusData data = gameCampus();
  // Which animation states the two people must be in after `seconds`. A null `other` means that
  // the scene must have no second person, not that the check is left out.
  struct Case {
    int level;  // 0-based
    float seconds;
    const char* actor;
    const char* other;
  };
  for (const Case& c : {Case{3, 1.5f, "Hug", "Hug"}, Case{4, 1, "Cheer", "Bow"}, Case{14, 1, "Laugh", "Sad"},
                        Case{2, 1.2f, "ElbowPunch", "Flinch"}, Case{18, 1, "Switch", nullptr},
                        Case{15, 1, "Dance", "Dance"}, Case{0, 1, "Receive", "HandOver"}}) {
    // Guards the dereference of the optional when the scene is built.
    ASSERT_TRUE(data.levels[size_t(c.level)].cutScene) << c.level;
    Engine e;
    e.log().setEcho(false);
    Object& level = e.createObject("Level_" + std::to_string(c.level));
    Object& scene = campus::buildCutScene(e, level, *data.levels[size_t(c.level)].cutScene, {}, {});
    scene.setActive(true);
    // Seconds to frames: 1.5 s is 90 frames and 1.2 s is 72.
    e.runFrames(int(c.seconds * 60));
    Object* actor = child(scene, "Actor");
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getComponent<Animator>()->currentStateName(), c.actor) << "level " << c.level + 1;
    Object* other = child(scene, "Other");
    if (!c.other) {
      EXPECT_EQ(other, nullptr) << "level " << c.level + 1 << " has nobody else";
      continue;
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getComponent<Animator>()->currentStateName(), c.other) << "level " << c.level + 1;
    // The state name alone would also hold for two people hugging the air metres apart.
    if (std::string(c.actor) == "Hug") EXPECT_LT(distance(actor->position(), other->position()), 0.7f);
  }
}

// The form is two objects, one under each person, and handing it over means hiding the first and
// showing the second. Both are checked before and after, so the form can be neither doubled nor
// lost.
TEST(CutSceneTest, TheAdmissionFormPassesFromTheClerksHandIntoThePlayers) {
  const campus::CampusData data = gameCampus();
  Engine e;
  e.log().setEcho(false);
  Object& clerk = e.createObject(campus::kDeskClerk);  // the desk's own, in the campus
  Object& level = e.createObject("Level_0");
  Object& scene = campus::buildCutScene(e, level, *data.levels[0].cutScene, {}, {});
  Object* held = child(*child(scene, "Other"), "ItemHeld");
  Object* taken = child(*child(scene, "Actor"), "ItemTaken");
  ASSERT_TRUE(held && taken);
  scene.setActive(true);
  // 0.5 s in, before the handover. The 60 frames further down bring the total to 90, which is 1.5
  // s.
  e.runFrames(30);
  EXPECT_FALSE(clerk.activeSelf()) << "the stand-in acts instead: one clerk in the shots";
  EXPECT_TRUE(held->activeSelf());
  EXPECT_FALSE(taken->activeSelf());
  e.runFrames(60);
  EXPECT_FALSE(held->activeSelf());
  EXPECT_TRUE(taken->activeSelf()) << "handed over by 1.5 s in";
}

// A scene's other person who looks like one of the level's own people acts for them, and they are
// not seen twice: out of the level while the scene is on, back when it goes off, out again on a replay.
TEST(CutSceneTest, TheOneAStandInActsForIsAwayOnlyWhileTheSceneIsOn) {
  const campus::CampusData data = gameCampus();
  int scenes = 0;
  for (size_t i = 0; i < data.levels.size(); ++i) {
    const campus::LevelDef& l = data.levels[i];
    // A look equal to the default LookDef says nothing about who the person is, so such scenes are
    // left out.
    if (!l.cutScene || l.cutScene->other == campus::LookDef{}) continue;
    std::vector<std::string> lookAlikes;
    for (const auto& w : l.walkers)
      if (w.look == l.cutScene->other) lookAlikes.push_back(w.name);
    for (const auto& g : l.guards)
      if (g.look && *g.look == l.cutScene->other) lookAlikes.push_back(g.name);
    if (lookAlikes.empty()) continue;
    // Several people in a level may share the look; naming any one of them is enough.
    EXPECT_NE(std::find(lookAlikes.begin(), lookAlikes.end(), l.cutScene->standsFor), lookAlikes.end())
        << "level " << i + 1 << ": the scene's other person looks like " << lookAlikes[0] << " but stands in for \""
        << l.cutScene->standsFor << "\"";
    Engine e;
    e.log().setEcho(false);
    Object& level = e.createObject("Level_" + std::to_string(i));
    // An empty object will do, since only its active flag is read.
    Object& person = e.createObject(l.cutScene->standsFor, &level);
    Object& scene = campus::buildCutScene(e, level, *l.cutScene, {}, {.standsFor = &person});
    EXPECT_TRUE(person.activeSelf()) << "level " << i + 1 << ": there while the level plays";
    // The second round catches a scene that hides the person only the first time it is switched
    // on.
    for (int play = 0; play < 2; ++play) {
      scene.setActive(true);
      e.runFrames(30);
      EXPECT_FALSE(person.activeSelf()) << "level " << i + 1 << " play " << play;
      scene.setActive(false);
      // No frame runs between switching off and this check, so the person has to be back at once
      // and not on the next update.
      EXPECT_TRUE(person.activeSelf()) << "level " << i + 1 << " play " << play;
    }
    ++scenes;
  }
  EXPECT_GE(scenes, 8);
}

TEST(CutSceneTest, TheLightGoesOutWhenTheSwitchIsPressed) {
  const campus::CampusData data = gameCampus();
  Engine e;
  e.log().setEcho(false);
  Object& level = e.createObject("Level_18");
  Object& scene = campus::buildCutScene(e, level, *data.levels[18].cutScene, {}, {});
  scene.setActive(true);
  // 0.5 s, before the press. Together with the 90 frames below that makes 2 s, well after it.
  e.runFrames(30);
  EXPECT_TRUE(child(scene, "LampOn")->activeSelf());
  EXPECT_FALSE(child(scene, "LampOff")->activeSelf());
  e.runFrames(90);  // the switch is half-way pressed 1 s in
  EXPECT_FALSE(child(scene, "LampOn")->activeSelf());
  EXPECT_TRUE(child(scene, "LampOff")->activeSelf());
}

// A parked car with body, seat and wheels, and a player on foot whom SwitchState knows as its
// character. Hiding `onFoot` is how a test puts somebody behind the wheel. GoogleTest builds a new
// fixture for each test, so roll and steering start afresh.
class CarWheelsTest : public ::testing::Test {
 protected:
  CarWheelsTest() {
    e.log().setEcho(false);
    Object& sw = e.createObject("SwitchState");
    onFoot = &e.createObject("Player");
    sw.addComponent<SwitchState>().pCharacter = *onFoot;
    car = &e.createObject("Car");
    car->addComponent<CarDriveControl>();
    driver = &cast::addCarBody(e, *car, Color::rgb(200, 40, 40));
    car->addComponent<VECarSeat>();
    wheels = &car->addComponent<VECarWheels>();
    // Runs one frame with the car standing still, so the tests start moving it only after the
    // components have had their first update.
    e.tick();
  }
  // Rolling by an angle a turns the up vector (0, 1, 0) into (0, cos a, sin a), so z is the sine
  // of the roll: 0 at rest and about 0.995 at 84.26 degrees. It is a sine and not an angle, so it
  // cannot tell 80 degrees from 100.
  float wheelPitch(int bone) const {
    const Quat q = car->getComponent<RiggedMesh>()->pose.local[size_t(bone)];
    return (q * Vec3::up()).z;  // how far the top of the wheel has rolled forward
  }
  Engine e;
  Object* onFoot = nullptr;
  Object* car = nullptr;
  Object* driver = nullptr;
  VECarWheels* wheels = nullptr;
};

TEST_F(CarWheelsTest, WheelsRollByTheDistanceDriven) {
  // Facing along the x axis shows that the roll follows the car's own forward direction and not
  // the world's z.
  car->setRotation(Quat::euler(0, 90, 0));
  for (int i = 0; i < 30; ++i) {
    car->setPosition(car->position() + car->forward() * (0.5f / 30));
    e.tick();
  }
  // Half a metre on a 0.34 m wheel: 84 degrees, the same on all four.
  EXPECT_NEAR(wheels->rollDegrees(), 0.5f / 0.34f * kRadToDeg, 0.5f);
  // 0.5 / 0.34 is 1.4706 radians, or 84.26 degrees. One front and one rear wheel are read, on
  // opposite sides. Steering sits on a bone of its own, so it does not mix into the front wheel's
  // roll.
  for (int b : {cast::kWheelFL, cast::kWheelRR}) EXPECT_NEAR(wheelPitch(b), std::sin(84.26f * kDegToRad), 0.01f);
  car->setPosition(car->position() + car->right() * 2);  // pushed sideways: no roll
  e.tick();
  EXPECT_NEAR(wheels->rollDegrees(), 0.5f / 0.34f * kRadToDeg, 0.5f);
}

TEST_F(CarWheelsTest, FrontWheelsSteerWithTheStickOnlyWhileSomebodyDrives) {
  // The axis stays at full right through both halves of the test; only the character's active flag
  // changes between them.
  e.input().setAxis("Horizontal", InputSource::Script, 1);
  e.runFrames(30);
  EXPECT_FLOAT_EQ(wheels->steerDegrees(), 0) << "parked: the stick is the walker's";
  EXPECT_FALSE(driver->activeSelf());
  onFoot->setActive(false);  // the switch hides the character: riding
  e.runFrames(30);
  // Half a second is enough for the wheels to reach their full 28 degrees.
  EXPECT_NEAR(wheels->steerDegrees(), 28, 1e-3f);
  const Quat steer = car->getComponent<RiggedMesh>()->pose.local[cast::kSteerFL];
  // The x part of the turned forward vector is the sine of the steering angle, and sin 28 degrees
  // is about 0.47. A positive sign means right.
  EXPECT_GT((steer * Vec3::forward()).x, 0.45f);  // turned to the right
  EXPECT_TRUE(driver->activeSelf());
  e.input().setAxis("Horizontal", InputSource::Script, 0);
  e.runFrames(30);
  EXPECT_NEAR(wheels->steerDegrees(), 0, 1e-3f);
}

TEST(CampusLifeTest, TheFootballRollsAndStaysOnThePitch) {
  const campus::CampusData data = gameCampus();
  Engine e;
  e.log().setEcho(false);
  Object& env = e.createObject("Environment");
  campus::addCampusLife(e, env, data);
  VEFootballMatch* match = nullptr;
  for (Object* c : env.children())
    if (auto* m = c->getComponent<VEFootballMatch>()) match = m;
  ASSERT_NE(match, nullptr);
  Object* ball = match->ball.get();
  ASSERT_NE(ball, nullptr);
  std::vector<Vec3> starts;
  for (auto& p : match->players) starts.push_back(p->position());
  const Vec3 kickOff = ball->position();
  // Adds up the path tick by tick, because the ball may end near the kick-off spot after a long
  // run.
  float travelled = 0;
  Vec3 last = kickOff;
  // 1800 ticks, or 30 s of play.
  for (int i = 0; i < 60 * 30; ++i) {
    e.tick();
    const Vec3 at = ball->position();
    travelled += distance(at, last);
    last = at;
    // A thousandth of a metre of slack absorbs rounding when the ball is right at the edge.
    ASSERT_GE(at.x, match->pitchMin.x - 1e-3f);
    ASSERT_LE(at.x, match->pitchMax.x + 1e-3f);
  }
  EXPECT_GT(travelled, 20) << "kicked about, not left lying";
  int moved = 0;
  // Each comparison adds 0 or 1, so this counts the players who end more than a metre from where
  // they began.
  for (size_t i = 0; i < starts.size(); ++i) moved += distance(starts[i], match->players[i]->position()) > 1;
  EXPECT_GE(moved, 4);
}

TEST(CampusLifeTest, TheAdmissionClerkHoldsOutTheFormToWhoeverComesUp) {
  const campus::CampusData data = gameCampus();
  Engine e;
  e.log().setEcho(false);
  Object& player = e.createObject("Player");
  // About 14 m short of the spot in front of the desk, which is at z -35.8.
  player.setPosition({-2, 0, -50});
  e.createObject("SwitchState").addComponent<SwitchState>().pCharacter = player;
  Object& env = e.createObject("Environment");
  campus::addCampusLife(e, env, data);
  Object* clerk = child(env, "AdmissionClerk");
  ASSERT_NE(clerk, nullptr);
  Object* form = child(*clerk, "AdmissionForm");
  ASSERT_NE(form, nullptr);
  e.runFrames(10);
  EXPECT_FALSE(form->activeSelf());
  EXPECT_EQ(clerk->getComponent<Animator>()->currentStateName(), "Idle");
  player.setPosition({-2, 0, -35.8f});  // the level's destination, in front of the desk
  e.runFrames(10);
  EXPECT_TRUE(form->activeSelf());
  EXPECT_EQ(clerk->getComponent<Animator>()->currentStateName(), "HandOver");
  // Some 9 m back from the desk: the form has to go away again, not stay out after the first
  // visit.
  player.setPosition({-2, 0, -45});
  e.runFrames(10);
  EXPECT_FALSE(form->activeSelf());
}

TEST(CastTest, RolesWearWhatTheyShould) {
  Humanoid h;
  // The same Humanoid is dressed three times, so each group of checks refers to the latest call
  // and has to stay directly behind it.
  cast::dress(h, cast::Role::Guard, 3);
  EXPECT_TRUE(h.wear & Humanoid::kCap);
  EXPECT_TRUE(h.wear & Humanoid::kBadge);
  cast::dress(h, cast::Role::Student, 3, {Color::rgb(224, 90, 138), std::nullopt, true});
  EXPECT_EQ(h.accent, Color::rgb(224, 90, 138)) << "the authored colour becomes the tie";
  EXPECT_TRUE(h.feminine);
  EXPECT_LT(h.shirt.r + h.shirt.g, h.shirt.b) << "navy";
  cast::dress(h, cast::Role::Player, 3, {Color::rgb(40, 90, 200), std::nullopt, false});
  EXPECT_TRUE(h.wear & Humanoid::kBackpack);
  // The blue that was asked for has a red part of only 40 / 255, about 0.16, so a value above 0.8
  // proves that it was replaced.
  EXPECT_GT(h.accent.r, 0.8f) << "a blue would sink into the navy: the house accent instead";
  Humanoid a, b;
  cast::dress(a, cast::Role::Student, cast::seedOf("Walker_1"));
  cast::dress(b, cast::Role::Student, cast::seedOf("Walker_2"));
  // Seeds from two names must give a difference in at least one of skin, hair and height; sharing
  // one or two of them is fine.
  EXPECT_FALSE(a.skin == b.skin && a.hair == b.hair && a.heightMeters == b.heightMeters);
}

}  // namespace
