#pragma once
// The "one instance for the run" pattern: the first component of a class
// records itself and persists; a later copy destroys its whole object.
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace eng {

/// Call from the created step. Returns true when `self` is (now) the single instance;
/// otherwise requests destruction of `self`'s object and returns false.
template <class T>
bool claimSingleInstance(Ref<T>& slot, T& self, bool persist = true) {
  if (T* existing = slot.get(); existing && existing != &self) {
    self.engine().destroy(self.object());
    return false;
  }
  slot = Ref<T>(&self);
  if (persist) self.object().markPersistent();
  return true;
}

/// The recorded instance, or the first one found among the loaded scenes (then recorded).
template <class T>
T* lookupSingleInstance(Ref<T>& slot) {
  if (T* t = slot.get()) return t;
  Engine* e = Engine::active();
  if (!e) return nullptr;
  T* found = e->template findObjectOfType<T>();
  if (found) slot = Ref<T>(found);
  return found;
}

}  // namespace eng
