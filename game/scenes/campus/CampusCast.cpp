/*
 * Dresses the campus's humanoids in two passes. The first picks a role from the component or tag
 * each one carries and leaves out everybody inside a cut-scene. The second copies each level's
 * player onto the actors in its cut-scene, so it has to run after the first: a copy taken sooner
 * would miss the player's dressing.
 */
#include "game/scenes/campus/CampusCast.h"

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "game/cast/Cast.h"
#include "game/core/GTConstants.h"
#include "game/level/ChasePlayer.h"
#include "game/level/GuardWalk.h"
#include "game/level/RandomWalk.h"
#include "game/level/VELevelParameters.h"

namespace game::campus {

namespace {

cast::Authored authoredOf(const eng::Humanoid& h) { return {h.shirt, h.legs, h.feminine}; }

void forEachBelow(eng::Object& root, const std::function<void(eng::Object&)>& visit) {
  visit(root);
  for (eng::Object* c : root.children()) forEachBelow(*c, visit);
}

}  // namespace

void castCampusPeople(eng::Engine& e) {
  std::vector<eng::Object*> cutScenes;
  for (VELevelParameters* p : e.findObjectsOfType<VELevelParameters>(true))
    if (eng::Object* c = p->_cutScene.get()) cutScenes.push_back(c);
  // The walk up starts at the object itself, so a cut-scene's root counts as inside it.
  auto inCutScene = [&](const eng::Object& o) {
    for (const eng::Object* a = &o; a; a = a->parent())
      for (const eng::Object* c : cutScenes)
        if (a == c) return true;
    return false;
  };

  for (eng::Humanoid* h : e.findObjectsOfType<eng::Humanoid>(true)) {
    eng::Object& o = h->object();
    if (inCutScene(o) || o.name() == "Driver") continue;
    const unsigned seed = cast::seedOf(o.name());
    // The first match wins: a guard's component outranks RandomWalk, and both outrank the player
    // tag. Anyone matching none keeps the authored look.
    if (o.getComponent<ChasePlayer>() || o.getComponent<GuardWalk>())
      cast::dress(*h, cast::Role::Guard, seed, authoredOf(*h));
    else if (o.getComponent<RandomWalk>())
      cast::dress(*h, cast::Role::Student, seed, authoredOf(*h));
    else if (o.compareTag(GTConstants::kTagPlayer))
      cast::dress(*h, cast::Role::Player, seed, authoredOf(*h));
  }

  // The player's stand-ins in each level's cut-scene look like the level's player.
  eng::Object* defaultPlayer = nullptr;
  for (eng::Object* r : e.roots())
    if (r->name() == "Player" && r->compareTag(GTConstants::kTagPlayer)) defaultPlayer = r;
  for (VELevelParameters* p : e.findObjectsOfType<VELevelParameters>(true)) {
    eng::Object* scene = p->_cutScene.get();
    // A level without its own character falls back to the root "Player".
    eng::Object* player = p->_character ? p->_character.get() : defaultPlayer;
    const eng::Humanoid* look = player ? player->getComponent<eng::Humanoid>() : nullptr;
    if (!scene || !look) continue;
    forEachBelow(*scene, [&](eng::Object& o) {
      // A prefix test: "Actor" and "ActorAsleep" pass, "Other" does not.
      if (o.name().rfind("Actor", 0) != 0) return;
      if (auto* h = o.getComponent<eng::Humanoid>()) cast::copyLook(*look, *h);
    });
  }
}

}  // namespace game::campus
