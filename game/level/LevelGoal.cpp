#include "game/level/LevelGoal.h"

#include "engine/core/Engine.h"

#include "game/core/GTConstants.h"
#include "game/level/CarDriveControl.h"
#include "game/level/SwitchState.h"
#include "game/level/VELevelParameters.h"

namespace {

// First active descendant of `o` tagged `tag`; inactive branches hold no live goal.
eng::Object* findTagged(eng::Object& o, const char* tag) {
  // Depth-first: a child's whole subtree is searched before its next sibling, and `o` itself is
  // not tested.
  for (eng::Object* c : o.children()) {
    if (!c->activeSelf()) continue;
    if (c->compareTag(tag)) return c;
    if (eng::Object* found = findTagged(*c, tag)) return found;
  }
  return nullptr;
}

// The level's car: the engine's list of cars, not a search of the level's objects, as this is
// asked every frame.
CarDriveControl* carOf(const eng::Object& root) {
  for (CarDriveControl* car : root.engine().enabledOf<CarDriveControl>())
    for (const eng::Object* o = &car->object(); o; o = o->parent())
      if (o == &root) return car;
  return nullptr;
}

}  // namespace

LevelGoal currentLevelGoal(VELevelParameters& level) {
  LevelGoal g;
  eng::Object& root = level.object();
  if (!root.activeInHierarchy()) return g;
  CarDriveControl* car = carOf(root);
  g.riding = car && car->riding();
  if (g.riding) {
    g.mover = &car->object();
  } else if (SwitchState* sw = SwitchState::instance.get()) {
    eng::Object* onFoot = sw->pCharacter.get();
    if (onFoot && onFoot->activeInHierarchy()) g.mover = onFoot;
  }
  g.goal = findTagged(root, g.riding ? GTConstants::kTagPlayerPoint : GTConstants::kTagCarPoint);
  if (!g.goal) g.goal = findTagged(root, GTConstants::kTagDestination);
  return g;
}
