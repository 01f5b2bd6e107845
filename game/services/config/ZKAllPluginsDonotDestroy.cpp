/*
 * Keeps a single component holding the build's domain alive across scene loads.
 */
#include "game/services/config/ZKAllPluginsDonotDestroy.h"

#include "engine/core/Object.h"
#include "engine/core/SingleInstance.h"

ZKAllPluginsDonotDestroy* ZKAllPluginsDonotDestroy::instance() {
  // Read before the lookup, which fills `_instance`; afterwards a newly found component would look
  // like a recorded one.
  bool known = _instance.get() != nullptr;
  ZKAllPluginsDonotDestroy* found = eng::lookupSingleInstance(_instance);
  if (found && !known) found->object().markPersistent();
  return found;
}

void ZKAllPluginsDonotDestroy::awake() { eng::claimSingleInstance(_instance, *this); }

void ZKAllPluginsDonotDestroy::start() { object().markPersistent(); }
