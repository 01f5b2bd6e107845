#pragma once
// The engine context: objects and their lifecycle, the frame loop, timed
// sequences, scenes, and the services (time, log, trace, stored settings,
// application, input, subsystems). One Engine exists at a time.
//
// Frame order: begin-frame systems -> pending scene load -> first runs ->
// physics steps (physics-step calls, simulation, trigger reports) -> per-frame
// calls -> after-update systems -> timed sequences -> after-update calls ->
// render -> end-of-frame waits -> destroys -> end-frame systems.
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/InputTape.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/System.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace eng {

using SceneBuilder = std::function<void(Engine&)>;

/// Progress of an asynchronous scene load.
struct SceneLoad {
  bool isDone = false;
  float progress = 0;
  int buildIndex = -1;
};

class Engine {
 public:
  /// Headless engine on a virtual clock.
  Engine();
  explicit Engine(std::unique_ptr<Clock> clock);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine that currently exists, or nullptr.
  static Engine* active();

  // ---- services
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  float timeScale() const { return time_.timeScale(); }
  /// Sets the time scale (>= 0); traced as "timescale" when it changes.
  void setTimeScale(float scale);
  Clock& clock() { return *clock_; }
  Log& log() { return log_; }
  Trace& trace() { return trace_; }
  Prefs& prefs() { return prefs_; }
  Application& app() { return app_; }
  Input& input() { return input_; }
  /// Where input from outside passes (see InputTape): recordings and replays.
  InputTape& tape() { return tape_; }
  const InputTape& tape() const { return tape_; }
  /// Starts recording with the frame now running as the first, taking the clock's state and the
  /// axes held now into the recording.
  void startRecording(TapeHeader header);
  /// Plays `recording` from the next frame on: the clock is set back to where the recording
  /// started and the recorded input stands in for the devices until its last frame.
  void playRecording(Recording recording);
  /// Who takes the recorded presses on the interface while a recording plays.
  void setTapePointerHandler(std::function<void(const TapeEvent&)> handler) { tapePointer_ = std::move(handler); }
  /// Who takes a recorded command "NAME ARGUMENT" (the autopilot, ...).
  void setTapeCommandHandler(std::string name, std::function<void(const std::string& argument)> handler);
  /// A command from outside the run (a script's autopilot): written down while recording; false
  /// when a playing recording refuses it (the recorded commands stand in).
  bool takeCommand(const std::string& name, const std::string& argument);

  /// Adds a subsystem; the engine owns it. Systems run in the order added.
  template <class T>
  T& addSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back({std::type_index(typeid(T)), std::move(system)});
    return ref;
  }
  template <class T>
  T* system() const {
    for (auto& s : systems_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
    return nullptr;
  }

  // ---- objects
  /// Creates an active object, a child of `parent` or a root of the loading/active scene.
  Object& createObject(std::string name, Object* parent = nullptr);
  /// Requests destruction of `obj` and its children at the end of the frame.
  void destroy(Object& obj);
  /// Builds objects as a scene load does: lifecycle calls wait until `build` returns,
  /// then every created object that is active gets its created and enabled steps.
  void buildObjects(const std::function<void(Engine&)>& build);
  bool building() const { return building_; }
  /// First component of type T on an active object of the loaded scenes, or nullptr.
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
  /// The enabled components of a registered type T (see Component::registryTag) on active
  /// objects, in the order findObjectsOfType<T>() gives them, without walking the scene: for
  /// lookups made every frame. Objects waiting for destruction are skipped. Enabling or disabling
  /// a T while walking the range is not allowed.
  template <class T>
  class Enabled;
  template <class T>
  Enabled<T> enabledOf() const;
  /// Objects whose own transform or parent changed since the last call (each once; a moved
  /// object's children moved with it). For one consumer that places things by their pose.
  std::vector<Object*> takeMovedObjects();
  /// Active object whose name, or path ending, is `nameOrPath` ("Canvas/Pause/Resume" or "Resume").
  Object* findObjectByPath(std::string_view nameOrPath, bool includeInactive = false) const;
  const std::vector<Object*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  /// How many times the lookups above that walk every object (by type, by path) have run. A frame
  /// in which nothing happens should add nothing: per-frame paths use enabledOf or keep a Ref.
  uint64_t sceneWalks() const { return sceneWalks_; }

  // ---- scenes
  void registerScene(std::string name, SceneBuilder builder);
  int sceneCount() const { return int(scenes_.size()); }
  /// Build index of the scene named `name`, or -1.
  int sceneIndexByName(std::string_view name) const;
  const std::string& sceneNameAt(int index) const;
  /// Replaces the loaded scene at the start of the next frame; false for an unknown scene.
  bool loadSceneByName(std::string_view name);
  bool loadSceneAtIndex(int index);
  std::shared_ptr<const SceneLoad> loadSceneAsyncByName(std::string_view name);
  std::shared_ptr<const SceneLoad> loadSceneAsyncAtIndex(int index);
  int activeSceneIndex() const { return activeScene_; }
  const std::string& activeSceneName() const;

  // ---- frame
  /// Runs one frame.
  void tick();
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  /// Runs frames until `seconds` of real (clock) time have passed.
  void runFor(double seconds);
  /// Tells active components the application lost (true) or regained focus.
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  /// Calls onApplicationQuit on active components (once).
  void notifyQuit();
  /// Puts up (or takes down) a full-screen overlay of `holder`, an ad over the game: while any is
  /// up, every input goes to the overlays (the game's axes read 0 and its buttons never go down;
  /// see Input::overlayButtonDown) and the game's sound is paused. Traced as "overlay" on change.
  void holdOverlay(const void* holder, bool up);
  bool overlayUp() const { return !overlayHolders_.empty(); }

  // ---- timed sequences (used by Component and the waits)
  CoroutineId startSequence(Component& owner, Task task);
  void stopSequence(Component& owner, CoroutineId id);
  void stopSequencesOf(const Component& owner);
  size_t runningSequenceCount() const;
  void suspendRunning(std::coroutine_handle<> h, detail::WaitKind kind, double seconds, std::function<bool()> cond);

 private:
  friend class Object;
  friend class Component;
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<System> system;
  };
  struct Sequence {
    CoroutineId id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> resumePoint;  // innermost suspended frame
    detail::WaitKind kind = detail::WaitKind::NextFrame;
    double until = 0;
    std::function<bool()> condition;
    int64_t setFrame = 0;
    bool running = false;
    bool dead = false;
  };
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };

  void componentBecameActive(Component& c);
  void componentBecameInactive(Component& c, bool stopSequences = true);
  void addToRegistry(const void* tag, Component& c);
  void registerCallbacks(Component& c);
  void requestStart(Component& c);
  void runStarts();
  void applyPendingScene();
  void applyDestroys();
  void destroyNow(Object& obj);
  void resumeSequences(bool endOfFrame);
  void resume(Sequence& s);
  void compactSequences();
  void activateBuilt(size_t firstNewObject);
  void feedTape(const std::vector<TapeEvent>& events);
  void applyApplicationPaused(bool paused);

  std::unique_ptr<Clock> clock_;
  Time time_;
  Trace trace_;
  Log log_{trace_};
  Prefs prefs_{log_, trace_};
  Application app_{log_, trace_};
  Input input_;
  InputTape tape_;
  TapeClockState frameStart_;  // the clock as the running frame began
  std::function<void(const TapeEvent&)> tapePointer_;
  std::unordered_map<std::string, std::function<void(const std::string&)>> tapeCommands_;
  std::map<std::string, std::string> commandsGiven_;  // the last argument of each, for a recording's start
  std::vector<SystemEntry> systems_;

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Object*> roots_;
  std::vector<Object*> destroyQueue_;
  std::vector<Component*> updaters_, fixedUpdaters_, lateUpdaters_, pendingStarts_;
  bool listsDirty_ = false;
  bool building_ = false;
  bool paused_ = false;
  bool quitNotified_ = false;
  std::vector<const void*> overlayHolders_;

  std::vector<SceneEntry> scenes_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  std::shared_ptr<SceneLoad> pendingLoad_;

  std::vector<std::unique_ptr<Sequence>> sequences_;
  Sequence* running_ = nullptr;
  CoroutineId nextSequenceId_ = 1;
  double startReal_ = 0, lastReal_ = 0;
  double physicsAccumulator_ = 0;
  uint64_t nextObjectSerial_ = 1;
  std::vector<Object*> moved_;
  std::unordered_map<const void*, std::vector<Component*>> registries_;
  mutable uint64_t sceneWalks_ = 0;
};

template <class T>
class Engine::Enabled {
 public:
  using Base = std::vector<Component*>::const_iterator;
  class iterator {
   public:
    iterator(Base at, Base end) : at_(at), end_(end) { skip(); }
    T* operator*() const { return static_cast<T*>(*at_); }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator!=(const iterator& other) const { return at_ != other.at_; }

   private:
    void skip() {
      while (at_ != end_ && (*at_)->object().destroyRequested()) ++at_;
    }
    Base at_, end_;
  };
  explicit Enabled(const std::vector<Component*>* list) : list_(list) {}
  iterator begin() const { return list_ ? iterator(list_->begin(), list_->end()) : iterator({}, {}); }
  iterator end() const { return list_ ? iterator(list_->end(), list_->end()) : iterator({}, {}); }

 private:
  const std::vector<Component*>* list_;
};

template <class T>
Engine::Enabled<T> Engine::enabledOf() const {
  auto it = registries_.find(&RegistryTag<T>::tag);
  return Enabled<T>(it == registries_.end() ? nullptr : &it->second);
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
  ++sceneWalks_;
  for (auto& o : objects_) {
    if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (T* t = o->getComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
  ++sceneWalks_;
  std::vector<T*> out;
  for (auto& o : objects_) {
    if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    for (auto& c : o->components())
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  return out;
}

}  // namespace eng
