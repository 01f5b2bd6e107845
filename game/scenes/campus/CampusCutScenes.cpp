#include "game/scenes/campus/CampusCutScenes.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/level/Error.h"
#include "game/level/HitAnimation.h"
#include "game/level/OnAnimation.h"
#include "game/scenes/campus/CampusData.h"
#include "game/scenes/campus/VECaptionHold.h"
#include "game/scenes/campus/VEPropFlight.h"
#include "game/scenes/campus/VEShotSequence.h"

namespace game::campus {

namespace {

using eng::Vec3;

// The two people of a scene stand this far apart, metres.
constexpr float kFacingDistance = 1.3f;
// Where a held prop sits relative to the holder: right hand, chest height, a little forward.
constexpr Vec3 kHand{0.3f, 1.0f, 0.35f};
// The first shot of a two-shot scene lasts this long, scaled seconds.
constexpr float kFirstShotSeconds = 1.5f;
// Shot cameras draw over the game's cameras.
constexpr int kCutSceneCameraDepth = 2;
// Caption letter height per metre from its camera: about a twentieth of the view's height.
constexpr float kCaptionHeightPerMetre = 0.06f;

CharacterLook toLook(const LookDef& l) { return {l.shirt, l.legs, l.feminine}; }

eng::Object& person(eng::Engine& e, eng::Object& parent, std::string name, Vec3 at, float yaw,
                    const CharacterLook& look) {
  eng::Object& o = e.createObject(std::move(name), &parent);
  o.setPosition(at);
  o.setRotation(eng::Quat::euler(0, yaw, 0));
  auto& h = o.addComponent<eng::Humanoid>();
  h.shirt = look.shirt;
  h.legs = look.legs;
  h.feminine = look.feminine;
  return o;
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

// One-shot states: the stand-in waits `lead` seconds, then plays `action` once and holds still.
eng::AnimatorControllerPtr actionController(const std::string& action, float lead, bool onTrigger) {
  auto c = std::make_shared<eng::AnimatorController>();
  c->states = {{"Idle", lead, onTrigger}, {action, 0.8f, false}, {"Done", 1, true}};
  eng::AnimCondition go = onTrigger ? eng::AnimCondition{eng::AnimCondition::Kind::Trigger, "Hit", 0}
                                    : eng::AnimCondition{eng::AnimCondition::Kind::ExitTime, "", 1};
  c->transitions = {{"Idle", action, {go}},
                    {action, "Done", {{eng::AnimCondition::Kind::ExitTime, "", 1}}}};
  return c;
}

}  // namespace

eng::Object& buildCutScene(eng::Engine& e, eng::Object& level, const CutSceneDef& def,
                           const CharacterLook& actorLook, const CutSceneLinks& links) {
  const Vec3 focus{def.at.x, 0, def.at.y};
  const eng::Quat facing = eng::Quat::euler(0, def.yaw, 0);
  const Vec3 fwd = facing * Vec3::forward(), right = facing * Vec3::right();
  const Vec3 otherAt = focus + fwd * kFacingDistance;
  const Vec3 middle = focus + fwd * (kFacingDistance / 2) + Vec3(0, 1.1f, 0);
  const std::string text = def.caption.empty() ? std::string("...") : def.caption;

  if (def.kind == "four") {
    eng::Object& root = makeCutScene(e, &level, "CutScene", focus, text);
    // The one the scene is about, and the player watching from in front.
    person(e, root, "Other", focus, def.yaw, toLook(def.other));
    person(e, root, "Actor", focus + fwd * 5, def.yaw + 180, actorLook);
    root.addComponent<VECaptionHold>();
    return root;
  }

  eng::Object& root = e.createObject("CutScene", &level);
  root.addComponent<VECaptionHold>();
  auto& shots = root.addComponent<VEShotSequence>();
  shots.shotSeconds = {kFirstShotSeconds};
  // A high wide view over the walls, then a low one from beside the other person.
  eng::Object& cam1 = camera(e, root, "ShotCamera_1", focus + right * 5 - fwd * 3.5f + Vec3(0, 4.5f, 0), middle);
  eng::Object& cam2 = camera(e, root, "ShotCamera_2", otherAt + right * -2.2f + fwd * 2.2f + Vec3(0, 2.2f, 0), middle);
  eng::Object& shot1 = caption(e, root, "Shot_1", middle + Vec3(0, 1.6f, 0), cam1.position(), text);
  eng::Object& shot2 = caption(e, root, "Shot_2", middle + Vec3(0, 1.4f, 0), cam2.position(), text);
  shots.shots = {shot1, shot2};
  shots.cameras = {cam1, cam2};
  if (links.destination) shots.clearOnStart = {*links.destination};

  eng::Object& actor = person(e, root, "Actor", focus, def.yaw, actorLook);
  const Vec3 hand = actor.transformPoint(kHand);

  if (def.kind == "two") {
    person(e, root, "Other", otherAt, def.yaw + 180, toLook(def.other));
  } else if (def.kind == "hit") {
    eng::Object& other = person(e, root, "Other", otherAt, def.yaw + 180, toLook(def.other));
    actor.addComponent<eng::Animator>().controller = actionController("ElbowPunch", 0.6f, false);
    auto& hit = actor.addComponent<HitAnimation>();
    if (def.knockDown) {
      // Down on the floor at the punch, where she stood.
      eng::Object& down = person(e, root, "OtherDown", otherAt + Vec3(0, 0.25f, 0) + fwd * 0.8f, def.yaw + 180,
                                 toLook(def.other));
      down.setRotation(eng::Quat::euler(0, def.yaw, 0) * eng::Quat::euler(-90, 0, 0));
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
  } else if (def.kind == "pick") {
    actor.addComponent<eng::Animator>().controller = actionController("PickUp", 0.6f, false);
    const Vec3 lying = def.item.at == Vec3() ? focus + fwd * 0.8f + Vec3(0, 0.9f, 0) : def.item.at;
    eng::Object& down = prop(e, root, "ItemDown", lying, def.item);
    eng::Object& inHand = prop(e, actor, "ItemInHand", hand, def.item);
    inHand.setActive(false);
    if (def.other != LookDef{}) person(e, root, "Other", otherAt + right * 1.5f, def.yaw + 180, toLook(def.other));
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
    eng::Object& other = person(e, root, "Other", focus + fwd * 5, def.yaw + 180, toLook(def.other));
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
    eng::Object& asleep = person(e, root, "ActorAsleep", bedAt + Vec3(0, def.item.size.y + 0.2f, 0), def.yaw,
                                 actorLook);
    asleep.setRotation(eng::Quat::euler(0, def.yaw + 90, 0) * eng::Quat::euler(-90, 0, 0));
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
