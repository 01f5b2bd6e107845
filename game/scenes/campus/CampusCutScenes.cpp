#include "game/scenes/campus/CampusCutScenes.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/cast/Cast.h"
#include "game/level/Error.h"
#include "game/level/HitAnimation.h"
#include "game/level/OnAnimation.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/CampusLife.h"
#include "game/scenes/campus/VEActionMoment.h"
#include "game/scenes/campus/VECaptionHold.h"
#include "game/scenes/campus/VEPropFlight.h"
#include "game/scenes/campus/VEShotFraming.h"
#include "game/scenes/campus/VEShotSequence.h"
#include "game/scenes/campus/VEStandIn.h"

namespace game::campus {

namespace {

using eng::Vec3;

// The two people of a scene stand this far apart, metres.
constexpr float kFacingDistance = 1.3f;
/// Metres between the two people of a four-shot scene, and between a thrower and the target: the
/// shots frame the middle between them, so both stay in the picture.
constexpr float kFourApart = 3.0f, kThrowDistance = 5.0f;
// Where a held prop sits relative to the holder: right hand, chest height, a little forward.
constexpr Vec3 kHand{0.3f, 1.0f, 0.35f};
// The first shot of a two-shot scene lasts this long, scaled seconds.
constexpr float kFirstShotSeconds = 1.5f;
// Shot cameras draw over the game's cameras.
constexpr int kCutSceneCameraDepth = 2;
// The actor at the front of the admission desk and the clerk behind it, metres apart.
constexpr float kAcrossTheDesk = 1.8f;
// How far through the clerk's "HandOver" the form leaves the clerk's hand for the actor's.
constexpr float kHandOverMoment = 0.6f;
// Where a form held out over a desk sits relative to the one holding it.
constexpr Vec3 kHeldOut{0.2f, 1.25f, 0.75f};
// And where the one who took it holds it up to read.
constexpr Vec3 kLookedAt{0.05f, 1.22f, 0.38f};
// Caption letter height per metre from its camera: about a twentieth of the view's height.
constexpr float kCaptionHeightPerMetre = 0.06f;

CharacterLook toLook(const LookDef& l) { return {l.shirt, l.legs, l.feminine}; }

eng::Object& person(eng::Engine& e, eng::Object& parent, std::string name, Vec3 at, float yaw,
                    const CharacterLook& look, cast::Role role = cast::Role::Player) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, yaw, 0));
  auto& h = o.addComponent<eng::Humanoid>();
  h.shirt = look.shirt;
  h.legs = look.legs;
  h.feminine = look.feminine;
  // The player's stand-ins are dressed like the level's player once everything is built.
  if (role != cast::Role::Player)
    cast::dress(h, role, cast::seedOf(parent.parent() ? parent.parent()->name() + o.name() : o.name()),
                {look.shirt, look.legs, look.feminine});
  return o;
}

/// States that follow each other on a timer, the last one staying: what a stand-in acts out.
eng::AnimatorControllerPtr script(std::initializer_list<std::pair<const char*, float>> states) {
  auto c = std::make_shared<eng::AnimatorController>();
  for (const auto& [name, seconds] : states) c->states.push_back({name, seconds, false});
  for (size_t i = 0; i + 1 < c->states.size(); ++i)
    c->transitions.push_back(
        {c->states[i].name, c->states[i + 1].name, {{eng::AnimCondition::Kind::ExitTime, "", 1}}});
  return c;
}

void act(eng::Object& o, eng::AnimatorControllerPtr controller) {
  auto* a = o.getComponent<eng::Animator>();
  if (!a) a = &o.addComponent<eng::Animator>();
  a->controller = std::move(controller);
}

/// What the two people of a scene do, by its level: the caption says it, the bodies show it.
struct Acting {
  cast::Role other = cast::Role::Student;
  /// Metres between them (the default keeps talking distance).
  float apart = kFacingDistance;
  eng::AnimatorControllerPtr actor, them;
};

Acting actingFor(int level, const CutSceneDef& def) {
  Acting a;
  switch (level) {
    case 0:  // the admission form, across the desk
      a.other = cast::Role::Teacher;
      a.apart = kAcrossTheDesk;
      a.actor = script({{"Idle", 0.5f}, {"Receive", 1.4f}, {"Hold", 3}});
      a.them = script({{"Idle", 0.3f}, {"HandOver", 1.4f}, {"Talk", 2.4f}});
      break;
    case 2:  // breakfast snatched
    case 8:  // the hand bag
      a.them = script({{"Hold", 0.84f}, {"Flinch", 1}});
      a.other = level == 8 ? cast::Role::Teacher : cast::Role::Student;
      break;
    case 3:  // a warm hug for the visitor
      a.other = cast::Role::Visitor;
      a.apart = 0.52f;
      a.actor = script({{"Wave", 0.6f}, {"Hug", 1.8f}});
      a.them = script({{"Wave", 0.6f}, {"Hug", 1.8f}});
      break;
    case 4:  // the friend takes a bow
      a.actor = script({{"Cheer", 1}});
      a.them = script({{"Bow", 2}, {"Wave", 1}});
      break;
    case 7:  // goal!
      a.actor = script({{"Cheer", 1}});
      a.them = script({{"Cheer", 1}});
      break;
    case 9:  // the girls' new ball
      a.them = script({{"Talk", 1.2f}, {"Sad", 1}});
      break;
    case 10:  // the paper ball at the teacher
      a.other = cast::Role::Teacher;
      a.them = script({{"Talk", 3.9f}, {"Flinch", 1}});
      break;
    case 11:  // complaining to the teacher
      a.other = cast::Role::Teacher;
      a.actor = script({{"Talk", 2.4f}, {"Wave", 1}});
      a.them = script({{"Idle", 0.8f}, {"Talk", 2.4f}});
      break;
    case 13:  // knocked down
      a.them = script({{"Idle", 0.84f}, {"Flinch", 1}});
      break;
    case 14:  // the F grade
      a.actor = script({{"Laugh", 1}});
      a.them = script({{"Sad", 1}});
      break;
    case 15:  // the party
      a.actor = script({{"Wave", 0.5f}, {"Dance", 1}});
      a.them = script({{"Dance", 1}});
      break;
    case 17:  // the interesting book
      a.other = cast::Role::Teacher;
      a.actor = script({{"Read", 3}});
      a.them = script({{"Idle", 1.5f}, {"Talk", 2.4f}});
      break;
    case 18:  // lights off
      a.actor = script({{"Idle", 0.4f}, {"Switch", 1.2f}, {"Idle", 1}});
      break;
    default:
      a.actor = script({{"Talk", 2.4f}});
      a.them = script({{"Talk", 2.4f}});
      break;
  }
  if (def.kind == "hit") a.actor = nullptr;  // the punch has its own state machine
  return a;
}

int levelIndexOf(const eng::Object& level) {
  const std::string& n = level.name();
  const size_t at = n.rfind('_');
  return at == std::string::npos ? -1 : std::atoi(n.c_str() + at + 1);
}

eng::Object& prop(eng::Engine& e, eng::Object& parent, std::string name, Vec3 at, const PropDef& p) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  auto& r = o.addComponent<eng::MeshRenderer>();
  r.shape = p.sphere ? eng::MeshShape::Sphere : eng::MeshShape::Box;
  r.size = p.size;
  r.color = p.color;
  return o;
}

eng::Object& camera(eng::Engine& e, eng::Object& parent, std::string name, Vec3 at, Vec3 lookAt) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  o.lookAt(lookAt);
  o.addComponent<eng::Camera>().depth = kCutSceneCameraDepth;
  o.addComponent<VEShotFraming>().subject = lookAt;
  o.setActive(false);
  return o;
}

// A caption turned to face its shot's camera: seen from behind it would be a blank panel over the view.
eng::Object& caption(eng::Engine& e, eng::Object& parent, std::string name, Vec3 at, Vec3 camera,
                     const std::string& text) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, std::atan2(camera.x - at.x, camera.z - at.z) * eng::kRadToDeg, 0));
  auto& s = o.addComponent<eng::TextSign>();
  s.text = text;
  // Sized by distance, so a close shot's caption fits its view as a wide shot's does.
  s.height = kCaptionHeightPerMetre * distance(camera, at);
  return o;
}

// One-shot states: the stand-in waits `lead` seconds, then plays `action` once and goes on to
// `after` ("Hold" keeps what was taken out in the hand where the prop is; "Done" stays as it ended).
eng::AnimatorControllerPtr actionController(const std::string& action, float lead, bool onTrigger,
                                            const char* after = "Done") {
  auto c = std::make_shared<eng::AnimatorController>();
  c->states = {{"Idle", lead, onTrigger}, {action, 0.8f, false}, {after, 1, true}};
  eng::AnimCondition go = onTrigger ? eng::AnimCondition{eng::AnimCondition::Kind::Trigger, "Hit", 0}
                                    : eng::AnimCondition{eng::AnimCondition::Kind::ExitTime, "", 1};
  c->transitions = {{"Idle", action, {go}},
                    {action, after, {{eng::AnimCondition::Kind::ExitTime, "", 1}}}};
  return c;
}

VEStandIn& addStandIn(eng::Object& root, const CutSceneLinks& links) {
  auto& s = root.addComponent<VEStandIn>();
  if (links.standsFor) s.standsFor = {*links.standsFor};
  return s;
}

}  // namespace

eng::Object& buildCutScene(eng::Engine& e, eng::Object& level, const CutSceneDef& def,
                           const CharacterLook& actorLook, const CutSceneLinks& links) {
  const Acting acting = actingFor(levelIndexOf(level), def);
  const Vec3 focus{def.at.x, 0, def.at.y};
  const eng::Quat facing = eng::Quat::euler(0, def.yaw, 0);
  const Vec3 fwd = facing * Vec3::forward(), right = facing * Vec3::right();
  const float apart = def.kind == "two" || def.kind == "hand" ? acting.apart
                      : def.kind == "throw"                   ? kThrowDistance
                                                              : kFacingDistance;
  const Vec3 otherAt = focus + fwd * apart;
  const Vec3 middle = focus + fwd * (apart / 2) + Vec3(0, 1.1f, 0);
  const std::string text = def.caption.empty() ? std::string("...") : def.caption;
  const bool alone = def.kind == "two" && def.other == LookDef{};

  if (def.kind == "four") {
    // Close enough that both stand in the same room and fill a shot; every camera frames the
    // middle of the pair, so neither is left behind a wall.
    const Vec3 pairMiddle = focus + fwd * (kFourApart / 2);
    eng::Object& root = makeCutScene(e, &level, "CutScene", pairMiddle, def.yaw, text);
    for (eng::Object* c : root.children())
      if (c->getComponent<eng::Camera>()) c->addComponent<VEShotFraming>().subject = pairMiddle + Vec3(0, 1.3f, 0);
    // The one the scene is about, and the player watching from in front.
    eng::Object& other = person(e, root, "Other", focus, def.yaw, toLook(def.other), acting.other);
    eng::Object& actor = person(e, root, "Actor", focus + fwd * kFourApart, def.yaw + 180, actorLook);
    if (acting.them) act(other, acting.them);
    if (acting.actor) act(actor, acting.actor);
    if (levelIndexOf(level) == 17) {
      // The book, open in the reader's hands.
      PropDef book;
      book.size = {0.3f, 0.04f, 0.22f};
      book.color = eng::Color::rgb(170, 50, 40);
      prop(e, actor, "Book", actor.transformPoint({0, 1.0f, 0.34f}), book)
          .setLocalRotation(eng::Quat::euler(-35, 0, 0));
    }
    root.addComponent<VECaptionHold>();
    addStandIn(root, links);
    return root;
  }

  eng::Object& root = e.createObject("CutScene", &level);
  root.addComponent<VECaptionHold>();
  VEStandIn& standIn = addStandIn(root, links);
  auto& shots = root.addComponent<VEShotSequence>();
  shots.shotSeconds = {kFirstShotSeconds};
  // A wide view, then a low one from beside the other person.
  // Across a desk the exchange is seen from the side, at the height of the hands; elsewhere from
  // high up, over the walls.
  const Vec3 firstView = def.kind == "hand" ? middle + right * 3.4f + Vec3(0, 0.5f, 0)
                                            : focus + right * 3.6f - fwd * 2.6f + Vec3(0, 3.2f, 0);
  eng::Object& cam1 = camera(e, root, "ShotCamera_1", firstView, middle);
  // Over the desk clerk's other shoulder: the desk's screen stands on this one.
  const float cam2Side = def.kind == "hand" ? 2.2f : -2.2f;
  eng::Object& cam2 = camera(e, root, "ShotCamera_2", otherAt + right * cam2Side + fwd * 2.2f + Vec3(0, 2.2f, 0), middle);
  eng::Object& shot1 = caption(e, root, "Shot_1", middle + Vec3(0, 1.6f, 0), cam1.position(), text);
  eng::Object& shot2 = caption(e, root, "Shot_2", middle + Vec3(0, 1.4f, 0), cam2.position(), text);
  shots.shots = {shot1, shot2};
  shots.cameras = {cam1, cam2};
  // Authored as the first frame shows it: components that come on with the scene only run a
  // frame later, so the second shot must not be on meanwhile.
  cam1.setActive(true);
  shot2.setActive(false);
  if (links.destination) shots.clearOnStart = {*links.destination};

  eng::Object& actor = person(e, root, "Actor", focus, def.yaw, actorLook);
  const Vec3 hand = actor.transformPoint(kHand);
  if (acting.actor && def.kind == "two") act(actor, acting.actor);

  if (def.kind == "two") {
    if (!alone) {
      eng::Object& other = person(e, root, "Other", otherAt, def.yaw + 180, toLook(def.other), acting.other);
      if (acting.them) act(other, acting.them);
    }
    if (levelIndexOf(level) == 18) {
      // The store room's light: a switch by the actor's right hand, a lamp overhead that goes out.
      PropDef plate;
      plate.size = {0.12f, 0.18f, 0.04f};
      plate.color = eng::Color::rgb(236, 232, 222);
      prop(e, root, "LightSwitch", focus + fwd * 0.55f + right * 0.25f + Vec3(0, 1.45f, 0), plate);
      PropDef lamp;
      lamp.size = {0.9f, 0.08f, 0.3f};
      lamp.color = eng::Color::rgb(255, 244, 170);
      eng::Object& on = prop(e, root, "LampOn", focus + fwd * 0.6f + Vec3(0, 2.8f, 0), lamp);
      lamp.color = eng::Color::rgb(120, 120, 118);
      eng::Object& off = prop(e, root, "LampOff", on.position(), lamp);
      off.setActive(false);
      auto& moment = actor.addComponent<VEActionMoment>();
      moment.state = "Switch";
      moment.at = 0.5f;
      moment.hide = on;
      moment.show = off;
    }
  } else if (def.kind == "hit") {
    eng::Object& other = person(e, root, "Other", otherAt, def.yaw + 180, toLook(def.other), acting.other);
    if (acting.them) act(other, acting.them);
    actor.addComponent<eng::Animator>().controller =
        actionController("ElbowPunch", 0.6f, false, def.knockDown ? "Done" : "Hold");
    auto& hit = actor.addComponent<HitAnimation>();
    if (def.knockDown) {
      // Down on the floor at the punch, where she stood.
      eng::Object& down = person(e, root, "OtherDown", otherAt + Vec3(0, 0.25f, 0) + fwd * 0.8f, def.yaw + 180,
                                 toLook(def.other), acting.other);
      down.setRotation(eng::Quat::euler(0, def.yaw, 0) * eng::Quat::euler(-90, 0, 0));
      if (auto* h = down.getComponent<eng::Humanoid>())
        cast::copyLook(*other.getComponent<eng::Humanoid>(), *h);
      act(down, script({{"Fallen", 2}}));
      down.setActive(false);
      hit.item1 = other;
      hit.item2 = down;
    } else {
      eng::Object& held = prop(e, other, "ItemHeld", other.transformPoint(kHand), def.item);
      eng::Object& taken = prop(e, actor, "ItemTaken", hand, def.item);
      taken.setActive(false);
      hit.item1 = held;
      hit.item2 = taken;
    }
  } else if (def.kind == "hand") {
    // The desk's own clerk steps out of the campus for the scene and a stand-in dressed the same
    // acts it: the form goes from the clerk's outstretched hand into the actor's.
    eng::Object& other = person(e, root, "Other", otherAt, def.yaw + 180, toLook(def.other), acting.other);
    if (eng::Object* clerk = e.findObjectByPath(kDeskClerk, true)) {
      if (auto* from = clerk->getComponent<eng::Humanoid>())
        if (auto* to = other.getComponent<eng::Humanoid>()) cast::copyLook(*from, *to);
      standIn.standsFor.push_back(*clerk);
    }
    if (acting.them) act(other, acting.them);
    act(actor, acting.actor ? acting.actor : script({{"Receive", 1.4f}, {"Hold", 3}}));
    eng::Object& held = prop(e, other, "ItemHeld", other.transformPoint(kHeldOut), def.item);
    // Held up between finger and thumb, so a sheet shows its face and not its edge.
    held.setLocalRotation(eng::Quat::euler(-40, 0, 50));
    // Taken in both hands over the desk top and looked at.
    eng::Object& taken = prop(e, actor, "ItemTaken", actor.transformPoint(kLookedAt), def.item);
    taken.setLocalRotation(eng::Quat::euler(-55, 0, 0));
    taken.setActive(false);
    auto& moment = other.addComponent<VEActionMoment>();
    moment.state = "HandOver";
    moment.at = kHandOverMoment;
    moment.hide = held;
    moment.show = taken;
  } else if (def.kind == "pick") {
    actor.addComponent<eng::Animator>().controller = actionController("PickUp", 0.6f, false, "Hold");
    const Vec3 lying = def.item.at == Vec3() ? focus + fwd * 0.8f + Vec3(0, 0.9f, 0) : def.item.at;
    eng::Object& down = prop(e, root, "ItemDown", lying, def.item);
    eng::Object& inHand = prop(e, actor, "ItemInHand", hand, def.item);
    inHand.setActive(false);
    if (def.other != LookDef{}) {
      eng::Object& other = person(e, root, "Other", otherAt + right * 1.5f, def.yaw + 180, toLook(def.other),
                                  acting.other);
      if (acting.them) act(other, acting.them);
    }
    auto& moment = actor.addComponent<OnAnimation>();
    moment.Num = 6;
    moment._AnimationName = "PickUp";
    moment.downItem = down;
    moment.itemInHand = inHand;
    moment.levelProbs = links.levelProps;
    moment.footSteps = links.footpoints;
    // Authored off: the scene's Error switches the moment on when the cut-scene first runs.
    moment.setEnabled(false);
    root.addComponent<Error>().Girl = actor;
  } else if (def.kind == "throw") {
    eng::Object& other = person(e, root, "Other", otherAt, def.yaw + 180, toLook(def.other), acting.other);
    if (acting.them) act(other, acting.them);
    actor.addComponent<eng::Animator>().controller = actionController("Throw", 1, true);
    eng::Object& ball = prop(e, root, "PaperBall", hand, def.item);
    auto& fly = ball.addComponent<eng::Animator>();
    auto flight = std::make_shared<eng::AnimatorController>();
    flight->states = {{"Fly", 1, true}};
    fly.controller = flight;
    fly.setEnabled(false);
    ball.addComponent<VEPropFlight>().target = other.position() + Vec3(0, 1.6f, 0);
    auto& moment = actor.addComponent<OnAnimation>();
    moment.Num = 13;
    moment.itemInHand = ball;
    moment.levelProbs = links.levelProps;
    moment.footSteps = links.footpoints;
  } else if (def.kind == "nap") {
    const Vec3 bedAt = def.item.at == Vec3() ? focus + fwd * 1.2f : def.item.at;
    prop(e, root, "Bed", bedAt + Vec3(0, def.item.size.y / 2, 0), def.item);
    act(actor, script({{"Idle", 0.6f}, {"Sad", 2}}));  // drooping, ready for bed
    eng::Object& asleep = person(e, root, "ActorAsleep", bedAt + Vec3(0, def.item.size.y + 0.12f, 0), def.yaw,
                                 actorLook);
    asleep.setRotation(eng::Quat::euler(0, def.yaw + 90, 0) * eng::Quat::euler(-90, 0, 0));
    act(asleep, script({{"Sleep", 3}}));
    asleep.setActive(false);
    auto& moment = root.addComponent<OnAnimation>();
    moment.Num = 16;
    moment.cutscenelevel_16a = actor;
    moment.cutscenelevel_16b = asleep;
    moment.levelProbs = links.levelProps;
    moment.footSteps = links.footpoints;
  }
  root.setActive(false);
  return root;
}

}  // namespace game::campus
