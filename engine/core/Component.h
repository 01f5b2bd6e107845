#pragma once
// Base of all behaviour. A component lives on one Object and receives lifecycle
// calls from the Engine in the order documented in docs/engine.md.
#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace eng {

/// One address per registered component type, for Component::registryTag.
template <class T>
struct RegistryTag {
  static inline const char tag = 0;
};

class Object;
class Engine;
class Collider;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Engine& engine() const;
  const Lifetime& lifetime() const { return lifetime_; }

  bool enabled() const { return enabled_; }
  /// Enabling calls onEnable (and schedules start); disabling calls onDisable. Timed sequences keep running.
  void setEnabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// The component's class name, demangled ("GTSoundManager").
  std::string typeName() const;

  // ---- lifecycle (override what you need)
  /// Created: once, when the object is first active in the hierarchy.
  virtual void awake() {}
  virtual void onEnable() {}
  /// Types looked up on hot paths return a tag of their own (`&RegistryTag<T>::tag`): the engine
  /// then keeps the list of their enabled components on active objects (Engine::enabledOf<T>).
  virtual const void* registryTag() const { return nullptr; }
  /// First run: once, before the first per-frame call.
  virtual void start() {}
  /// Per physics step, before the simulation.
  virtual void fixedUpdate() {}
  virtual void update() {}
  /// After all per-frame calls and timed sequences of the frame.
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  /// A trigger collider overlapping this object's collider (or this object's trigger) was entered.
  virtual void onTriggerEnter(Collider& /*other*/) {}
  /// The application lost (true) or regained (false) focus.
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationQuit() {}

  // ---- timed sequences
  /// Runs `task` until its first wait; the engine resumes it once per frame. Owned by this component.
  CoroutineId startCoroutine(Task task);
  void stopCoroutine(CoroutineId id);
  void stopAllCoroutines();

  static constexpr uint8_t kHasUpdate = 1, kHasFixedUpdate = 2, kHasLateUpdate = 4;

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  Lifetime lifetime_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
  bool started_ = false;
  bool startPending_ = false;
  bool destroyed_ = false;
  uint8_t callbacks_ = 0;
};

}  // namespace eng
