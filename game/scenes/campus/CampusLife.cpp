/*
 * Fills the campus environment with people by building child objects, dressing them as humanoids
 * and handing them to behaviour components through public fields. addCampusLife reads the campus
 * data and decides what is built: football for the matching paint strip, four fixed chat groups,
 * and a clerk for a matching desk. The football and chat builders share one student factory, which
 * seeds looks from the object's name. Positions are worked out once here, and the components
 * receive the finished objects, controllers and seeds.
 */
#include "game/scenes/campus/CampusLife.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/cast/Cast.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/VEChatGroup.h"
#include "game/scenes/campus/VEDeskClerk.h"
#include "game/scenes/campus/VEFootballMatch.h"

namespace game::campus {

namespace {

using eng::Vec2;
using eng::Vec3;

/// Where students stand and chat: off the ways the missions take, on open paving and grass.
constexpr Vec2 kChatSpots[] = {{-7.5f, -45.5f}, {-22, -46}, {-24, 25.5f}, {28.5f, 13}};
/// Players a side.
constexpr int kPlayersPerSide = 3;

// Kick plays once and its exit-time transition returns to Walk. Nothing here leads into Kick, so
// it has to be started from outside the controller. A fresh controller is made for each player.
eng::AnimatorControllerPtr footballer() {
  auto c = std::make_shared<eng::AnimatorController>();
  c->states = {{"Walk", 1, true}, {"Kick", 0.5f, false}};
  c->transitions = {{"Kick", "Walk", {{eng::AnimCondition::Kind::ExitTime, "", 1}}}};
  return c;
}

eng::AnimatorControllerPtr chatter() {
  auto c = std::make_shared<eng::AnimatorController>();
  c->states = {{"Idle", 1, true}, {"Talk", 2.4f, true}, {"Laugh", 1, true}, {"Wave", 1.2f, true}};
  return c;
}

// Looks and the last dress option both follow from the name's seed, so renaming a student can
// change their appearance.
eng::Object& student(eng::Engine& e, eng::Object& parent, const std::string& name, Vec3 at, float yaw) {
  eng::Object& o = e.createObject(name, &parent);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, yaw, 0));
  const unsigned seed = cast::seedOf(name);
  cast::dress(o.addComponent<eng::Humanoid>(), cast::Role::Student, seed, {std::nullopt, std::nullopt, seed % 2 == 0});
  return o;
}

void football(eng::Engine& e, eng::Object& environment, const PaintDef& pitch) {
  eng::Object& root = e.createObject("FootballMatch", &environment);
  auto& match = root.addComponent<VEFootballMatch>();
  // Play in the middle of the ground, clear of its edges and the goal posts.
  match.pitchMin = pitch.min + Vec2(3, 2);
  // The inset takes 6 off the width and 4 off the length, so the strip has to be larger than that
  // for min to stay below max.
  match.pitchMax = pitch.max - Vec2(3, 2);
  const Vec2 mid = (match.pitchMin + match.pitchMax) * 0.5f;
  const float halfLength = (match.pitchMax.y - match.pitchMin.y) / 2;
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < kPlayersPerSide; ++k) {
      // Defender, midfielder, forward, each side facing the other's goal.
      const float dir = side == 0 ? 1.0f : -1.0f;
      // With a half length of 10, the first side stands at -6, -1.5 and +3 from the middle and the
      // other at 6, 1.5 and -3; x runs -5, 0, 5 for both.
      const Vec3 at{mid.x + float(k - 1) * 5, 0, mid.y + dir * (-halfLength * 0.6f + float(k) * halfLength * 0.45f)};
      eng::Object& p = student(e, root, "Footballer_" + std::to_string(side * kPlayersPerSide + k + 1), at,
                               side == 0 ? 0.0f : 180.0f);
      if (side == 0) {
        // Jackets off on one side: white shirts against the other side's navy.
        auto* h = p.getComponent<eng::Humanoid>();
        // This has to follow student(), whose dressing has already set up the humanoid being
        // changed.
        h->shirt = h->collar;
        h->wear = 0;
      }
      p.addComponent<eng::Animator>().controller = footballer();
      match.players.push_back(p);
    }
  eng::Object& ball = e.createObject("Football", &root);
  // Half of the 0.22 diameter, so the ball rests on the ground.
  ball.setPosition({mid.x, 0.11f, mid.y});
  auto& r = ball.addComponent<eng::MeshRenderer>();
  r.shape = eng::MeshShape::Sphere;
  r.size = {0.22f, 0.22f, 0.22f};
  r.color = eng::Color::rgb(245, 245, 240);
  match.ball = ball;
  match.seed = 12345;
}

void chatGroups(eng::Engine& e, eng::Object& environment) {
  int n = 0;
  for (const Vec2 spot : kChatSpots) {
    eng::Object& root = e.createObject("ChatGroup_" + std::to_string(++n), &environment);
    auto& group = root.addComponent<VEChatGroup>();
    group.seed = cast::seedOf(root.name());
    // n has already been raised, so the four groups get 4, 3, 4 and 3 people.
    const int people = 3 + n % 2;
    for (int k = 0; k < people; ++k) {
      // A loose ring, everyone turned to the middle.
      const float a = 360.0f * float(k) / float(people) + float(n) * 17;
      // A spot's second value is world z. The offset is +Z turned by a, which is why a + 180 below
      // looks back at the centre.
      const Vec3 at = Vec3{spot.x, 0, spot.y} + eng::Quat::euler(0, a, 0) * Vec3{0, 0, 0.8f};
      eng::Object& s = student(e, root, root.name() + "_" + std::to_string(k + 1), at, a + 180);
      s.addComponent<eng::Animator>().controller = chatter();
      group.members.push_back(s);
    }
  }
}

/// The admission desk's clerk, behind it, with a form for whoever comes to enrol.
void clerk(eng::Engine& e, eng::Object& environment, const BlockDef& desk) {
  const Vec3 at{desk.at.x, 0, desk.at.z + desk.size.z / 2 + 0.55f};
  eng::Object& o = e.createObject(kDeskClerk, &environment);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, 180, 0));  // facing the door, on the south side
  cast::dress(o.addComponent<eng::Humanoid>(), cast::Role::Teacher, cast::seedOf(o.name()),
              {std::nullopt, std::nullopt, true});
  auto c = std::make_shared<eng::AnimatorController>();
  c->states = {{"Idle", 1, true}, {"HandOver", 1.4f, false}};
  o.addComponent<eng::Animator>().controller = c;
  eng::Object& form = e.createObject("AdmissionForm", &o);
  // The clerk is turned by 180 degrees, so local +Z 0.55 leads back to the desk's near edge and
  // cancels the 0.55 stand-off above.
  form.setLocalPosition({0.25f, 1.08f, 0.55f});
  form.setLocalRotation(eng::Quat::euler(-10, 0, 0));
  auto& paper = form.addComponent<eng::MeshRenderer>();
  paper.size = {0.21f, 0.012f, 0.3f};
  paper.color = eng::Color::rgb(250, 250, 244);
  paper.material = eng::Material::Fabric;
  form.setActive(false);
  o.addComponent<VEDeskClerk>().form = form;
}

}  // namespace

// Matching is by exact name, so a renamed strip or desk simply leaves its people out.
void addCampusLife(eng::Engine& e, eng::Object& environment, const CampusData& data) {
  for (const PaintDef& p : data.paint)
    if (p.name == "SportsGround") football(e, environment, p);
  chatGroups(e, environment);
  for (const RoomDef& r : data.rooms)
    for (const BlockDef& b : r.furniture)
      if (b.name == "AdmissionDesk") clerk(e, environment, b);
  // The desk as the room's furniture places it (world footprint; a half turn keeps its size).
  for (const auto& [room, pieces] : data.dressing.rooms)
    for (const PieceDef& p : pieces)
      if (p.name == "AdmissionDesk") {
        // clerk() reads the position and size, so a block holding those is enough to reuse it.
        BlockDef desk;
        desk.name = p.name;
        desk.at = p.at;
        desk.size = p.size;
        clerk(e, environment, desk);
      }
}

}  // namespace game::campus
