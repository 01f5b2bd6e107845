/*
 * Connects a component to its object and engine: enabling and timed sequences are passed on to the
 * Engine, which keeps the lists and makes the lifecycle calls.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace eng {

Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive or doomed object, or during a build, only the flag changes; activation reads it
  // later. Testing `object_` first also keeps engine() from following a null pointer.
  if (!object_ || !object_->activeInHierarchy() || object_->destroyRequested() || engine().building()) return;
  if (enabled) engine().componentBecameActive(*this);
  else engine().componentBecameInactive(*this, /*stopSequences=*/false);
}

std::string Component::typeName() const {
  // typeid on a polymorphic object gives the derived class, not Component.
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : mangled;
  // The demangler allocates with malloc, so the result is freed here; free accepts null.
  std::free(d);
  return out;
}

CoroutineId Component::startCoroutine(Task task) { return engine().startSequence(*this, std::move(task)); }
void Component::stopCoroutine(CoroutineId id) { engine().stopSequence(*this, id); }
void Component::stopAllCoroutines() { engine().stopSequencesOf(*this); }

}  // namespace eng
