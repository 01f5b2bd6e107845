/*
 * Runs the life of a game: tick() advances the clock, swaps in a requested scene, then runs
 * starts, physics steps, updates, sequences, late updates and rendering. Destruction and scene
 * loads are queued when asked for and carried out at set points of tick(), so the raw pointers in
 * the update lists stay readable while they are walked. Objects are owned by objects_, and
 * applyDestroys() takes dead entries out of the other lists before it frees them. Input from
 * outside passes through the tape, and a playing recording comes back in through feedTape().
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {
Engine* g_active = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 8;  // beyond this a slow frame drops simulated time
}  // namespace

Engine* Engine::active() { return g_active; }

Engine::Engine() : Engine(std::make_unique<VirtualClock>()) {}

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {
  assert(!g_active && "Only one eng::Engine may exist at a time: destroy the previous one first");
  g_active = this;
  startReal_ = lastReal_ = clock_->now();
  input_.setTape(&tape_);
  // The lambda reads time_ when it is called, so an event carries the frame running at that
  // moment. It may keep this because an Engine can be neither copied nor moved.
  trace_.setClock([this](int64_t& frame, double& t) {
    frame = time_.frameCount;
    t = time_.realtimeSinceStartup;
  });
}

Engine::~Engine() {
  // Objects go first: their disabled and destroyed steps may still talk to systems.
  for (Object* r : std::vector<Object*>(roots_)) destroyNow(*r);
  // Destroying a coroutine frame runs the destructors of its locals, so this comes while the
  // objects are still in memory.
  for (auto& s : sequences_)
    if (s->root) s->root.destroy();
  sequences_.clear();
  objects_.clear();
  roots_.clear();
  systems_.clear();
  if (g_active == this) g_active = nullptr;
}

void Engine::setTimeScale(float scale) {
  if (scale < 0) scale = 0;
  // Compared after clamping, so asking for -1 while the scale is already 0 changes and traces
  // nothing.
  if (scale == time_.timeScale_) return;
  time_.timeScale_ = scale;
  trace_.emit("timescale", {{"value", double(scale)}});
}

// ---------------------------------------------------------------- objects

Object& Engine::createObject(std::string name, Object* parent) {
  objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
  Object& o = *objects_.back();
  o.serial_ = nextObjectSerial_++;
  o.sceneIndex_ = pendingScene_ >= 0 && building_ ? pendingScene_ : activeScene_;
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
    // A child belongs to its parent's scene, whatever scene is being loaded.
    o.sceneIndex_ = parent->sceneIndex_;
  } else {
    roots_.push_back(&o);
  }
  // During a build the flag is left to activateBuilt(), which activates only objects that are not
  // active yet.
  if (!building_) o.activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  return o;
}

// Marks the whole subtree at once, so lookups and the update loops skip it for the rest of the
// frame, but queues only the top object because destroyNow() walks the children itself. If a child
// was queued earlier on its own, whichever entry comes second finds it already dead or detached.
void Engine::destroy(Object& obj) {
  if (obj.destroyRequested_) return;
  std::vector<Object*> stack{&obj};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->destroyRequested_ = true;
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
  destroyQueue_.push_back(&obj);
}

void Engine::buildObjects(const std::function<void(Engine&)>& build) {
  // A nested call finds building_ already set and leaves activation to the outermost one. If that
  // began at 10 objects and the nested call added numbers 12 to 14, the outer activateBuilt(10)
  // covers them too.
  bool was = building_;
  building_ = true;
  size_t first = objects_.size();
  build(*this);
  building_ = was;
  if (!was) activateBuilt(first);
}

void Engine::activateBuilt(size_t firstNewObject) {
  // The pointers are collected first because activation can run code that creates more objects.
  // Those are not part of this batch: building_ is off again by then.
  std::vector<Object*> fresh;
  for (size_t i = firstNewObject; i < objects_.size(); ++i) fresh.push_back(objects_[i].get());
  // Roots (or children of older, active objects) start the activation of their subtrees.
  for (Object* o : fresh) {
    if (o->destroyRequested_) continue;
    bool parentActive = !o->parent_ || o->parent_->activeInHierarchy_;
    // An object reached through its parent's activation is already active here and is not
    // activated twice.
    if (parentActive && o->activeSelf_ && !o->activeInHierarchy_) o->becameActive();
  }
}

Object* Engine::findObjectByPath(std::string_view nameOrPath, bool includeInactive) const {
  ++sceneWalks_;
  for (auto& o : objects_) {
    if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (o->name_ == nameOrPath) return o.get();
  }
  // A path ending without a slash could only be the object's own name, which the first pass has
  // tested.
  if (nameOrPath.find('/') == std::string_view::npos) return nullptr;
  for (auto& o : objects_) {
    if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    std::string p = o->path();
    // The match has to begin at a path step. "Pause/Resume" (12 characters) fits
    // "Canvas/Pause/Resume" (19), where position 6 is a slash, but not "Canvas/MainPause/Resume",
    // where the character before the match is an 'n'.
    if (p.size() >= nameOrPath.size() && std::string_view(p).ends_with(nameOrPath) &&
        (p.size() == nameOrPath.size() || p[p.size() - nameOrPath.size() - 1] == '/'))
      return o.get();
  }
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void Engine::registerCallbacks(Component& c) {
  // Disabled components are listed as well: tick() checks started, enabled and active before each
  // call, so switching a component on or off leaves these lists alone.
  if (c.callbacks_ & Component::kHasUpdate) updaters_.push_back(&c);
  if (c.callbacks_ & Component::kHasFixedUpdate) fixedUpdaters_.push_back(&c);
  if (c.callbacks_ & Component::kHasLateUpdate) lateUpdaters_.push_back(&c);
}

void Engine::componentBecameActive(Component& c) {
  Object& o = *c.object_;
  if (!c.awoken_) {
    // Set before the call, so that an activation triggered from inside awake() does not run it
    // again.
    c.awoken_ = true;
    c.awake();
  }
  // Tested after awake(), which may itself have disabled the component or asked for its object's
  // destruction.
  if (!c.enabled_ || c.enableCalled_ || !o.activeInHierarchy_ || o.destroyRequested_) return;
  c.enableCalled_ = true;
  // Registered before onEnable(), so a lookup made there already finds the component.
  if (const void* tag = c.registryTag()) addToRegistry(tag, c);
  c.onEnable();
  requestStart(c);
}

void Engine::componentBecameInactive(Component& c, bool stopSequences) {
  // enableCalled_ pairs the two calls: onDisable() runs only after a matching onEnable(), however
  // often this is reached.
  if (c.enableCalled_) {
    c.enableCalled_ = false;
    if (const void* tag = c.registryTag()) std::erase(registries_[tag], &c);
    c.onDisable();
  }
  if (stopSequences) stopSequencesOf(c);
}

std::vector<Object*> Engine::takeMovedObjects() {
  std::vector<Object*> out;
  out.swap(moved_);
  // Clearing the flag lets the object be listed again when it next moves.
  for (Object* o : out) o->movedListed_ = false;
  return out;
}

void Engine::addToRegistry(const void* tag, Component& c) {
  // Kept in the order a lookup by type walks: objects by creation, components by position.
  auto place = [](const Component* x) {
    const Object& o = *x->object_;
    size_t index = 0;
    while (index < o.components_.size() && o.components_[index].get() != x) ++index;
    return std::pair{o.serial_, index};
  };
  auto& list = registries_[tag];
  const auto at = place(&c);
  // Searches from the back, where a newly created object belongs. With serials 3 and 7 listed,
  // enabling 5 steps over 7, stops at 3 and goes in between.
  auto it = list.end();
  while (it != list.begin() && place(*(it - 1)) > at) --it;
  list.insert(it, &c);
}

void Engine::requestStart(Component& c) {
  if (c.started_ || c.startPending_) return;
  c.startPending_ = true;
  pendingStarts_.push_back(&c);
}

void Engine::runStarts() {
  // Components enabled by these starts wait for the next frame.
  std::vector<Component*> batch;
  batch.swap(pendingStarts_);
  for (Component* c : batch) {
    // Cleared even for components skipped below; otherwise requestStart() would refuse them when
    // they are enabled again.
    c->startPending_ = false;
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled() || c->object_->destroyRequested_) continue;  // runs when enabled again
    c->started_ = true;
    c->start();
  }
}

// Disables the whole subtree first, then calls onDestroy() on its components, then ends the
// lifetimes. The memory stays until applyDestroys() erases it, so pointers still held in the
// update lists can be read. A second call for the same object returns at once.
void Engine::destroyNow(Object& obj) {
  if (!obj.lifetime_.alive()) return;
  std::vector<Object*> stack{&obj};
  std::vector<Object*> all;
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    all.push_back(o);
    o->destroyRequested_ = true;
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
  obj.becameInactive();
  for (Object* o : all)
    for (auto& c : o->components_) {
      stopSequencesOf(*c);
      // A component that never awoke gets no onDestroy(), but is still marked destroyed so that
      // the lists drop it.
      if (c->awoken_ && !c->destroyed_) c->onDestroy();
      c->destroyed_ = true;
      c->lifetime_.end();
    }
  for (Object* o : all) o->lifetime_.end();
  // Makes applyDestroys() clean the lists even when its queue is empty.
  listsDirty_ = true;
  if (obj.parent_) std::erase(obj.parent_->children_, &obj);
  else std::erase(roots_, &obj);
  obj.parent_ = nullptr;
}

void Engine::applyDestroys() {
  if (destroyQueue_.empty() && !listsDirty_) return;
  while (!destroyQueue_.empty()) {
    std::vector<Object*> batch;
    batch.swap(destroyQueue_);
    for (Object* o : batch) destroyNow(*o);  // onDestroy may request more
  }
  auto dead = [](Component* c) { return c->destroyed_; };
  // These tests read through the raw pointers, so every list is filtered before objects_ frees
  // what they point to.
  std::erase_if(updaters_, dead);
  std::erase_if(fixedUpdaters_, dead);
  std::erase_if(lateUpdaters_, dead);
  std::erase_if(pendingStarts_, dead);
  compactSequences();
  std::erase_if(moved_, [](Object* o) { return !o->lifetime_.alive(); });
  std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return !o->lifetime_.alive(); });
  listsDirty_ = false;
}

// ---------------------------------------------------------------- scenes

void Engine::registerScene(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
}

int Engine::sceneIndexByName(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return int(i);
  return -1;
}

const std::string& Engine::sceneNameAt(int index) const {
  // Gives the returned reference something lasting to refer to when the index is out of range,
  // such as -1 before the first scene.
  static const std::string none;
  return index >= 0 && index < int(scenes_.size()) ? scenes_[size_t(index)].name : none;
}

const std::string& Engine::activeSceneName() const { return sceneNameAt(activeScene_); }

bool Engine::loadSceneAtIndex(int index) {
  if (index < 0 || index >= int(scenes_.size())) {
    log_.error("Scene with build index " + std::to_string(index) + " is not in the build list");
    return false;
  }
  // Only noted here; the switch happens in the next applyPendingScene(). Another request before
  // then replaces this one.
  pendingScene_ = index;
  pendingLoad_ = std::make_shared<SceneLoad>();
  pendingLoad_->buildIndex = index;
  return true;
}

bool Engine::loadSceneByName(std::string_view name) {
  int i = sceneIndexByName(name);
  if (i < 0) {
    log_.error("Scene '" + std::string(name) + "' is not in the build list");
    return false;
  }
  return loadSceneAtIndex(i);
}

std::shared_ptr<const SceneLoad> Engine::loadSceneAsyncAtIndex(int index) {
  if (!loadSceneAtIndex(index)) {
    // A refused load is handed back as done, so code waiting on it does not hang; progress 0 and
    // buildIndex -1 tell it from a real one.
    auto failed = std::make_shared<SceneLoad>();
    failed->isDone = true;
    return failed;
  }
  return pendingLoad_;
}

std::shared_ptr<const SceneLoad> Engine::loadSceneAsyncByName(std::string_view name) {
  // An unknown name becomes index -1, which loadSceneAtIndex() refuses and logs.
  return loadSceneAsyncAtIndex(sceneIndexByName(name));
}

void Engine::applyPendingScene() {
  if (pendingScene_ < 0) return;
  int index = pendingScene_;
  auto load = pendingLoad_;
  // Unload: every non-persistent root is disabled and destroyed now.
  for (Object* r : std::vector<Object*>(roots_))
    if (!r->persistent_ && !r->destroyRequested_) destroy(*r);
  // Done at once rather than at the end of the frame, so the old scene's onDisable() and
  // onDestroy() run while activeScene_ still names it.
  applyDestroys();
  activeScene_ = index;
  building_ = true;
  size_t first = objects_.size();
  scenes_[size_t(index)].builder(*this);
  building_ = false;
  // Cleared before activation, so a load requested from an awake() or onEnable() of the new scene
  // stays pending for the next frame.
  pendingScene_ = -1;
  trace_.emit("scene", {{"loaded", scenes_[size_t(index)].name}});
  activateBuilt(first);
  if (load) {
    load->progress = 1;
    load->isDone = true;
  }
  // The two differ when activation asked for another scene; that newer handle has to survive.
  if (pendingLoad_ == load) pendingLoad_.reset();
  for (auto& s : systems_) s.system->sceneLoaded(index);
}

// ---------------------------------------------------------------- frame

void Engine::tick() {
  clock_->tick();
  double now = clock_->now();
  // Caps the step after a stall: with a maximum of 0.1, a 3 second pause moves game time by 0.1 at
  // most. The real time computed below is not capped.
  double dt = std::min<double>(now - lastReal_, time_.maximumDeltaTime);
  if (dt < 0) dt = 0;
  lastReal_ = now;
  double real = now - startReal_;
  // A playing recording gives this frame's time and input instead; its input arrives, as the
  // live input did, before anything of the frame reads the new time.
  if (const std::vector<TapeEvent>& fed = tape_.beginFrame(dt, real); !fed.empty()) feedTape(fed);
  // Taken after the tape was fed and before anything advances, as the state a recording started in
  // this frame has to begin from.
  frameStart_ = {time_.frameCount, time_.time, time_.fixedTime, physicsAccumulator_, time_.timeScale_};
  time_.frameCount++;
  time_.realtimeSinceStartup = real;
  time_.unscaledDeltaTime = float(dt);
  time_.deltaTime = float(dt * time_.timeScale_);
  time_.time += time_.deltaTime;

  for (auto& s : systems_) s.system->beginFrame();
  applyPendingScene();
  runStarts();

  // Physics steps for the scaled time that passed.
  physicsAccumulator_ += time_.deltaTime;
  int steps = 0;
  float frameDelta = time_.deltaTime;
  // Time left over carries into later frames: at a fixed step of 0.02, a frame of 0.05 runs two
  // steps and keeps about 0.01.
  while (physicsAccumulator_ >= time_.fixedDeltaTime && time_.timeScale_ > 0) {
    physicsAccumulator_ -= time_.fixedDeltaTime;
    // The ninth pass throws the backlog away instead of stepping. A frame of 0.2 at a step of 0.02
    // would need ten steps, gets eight and loses the rest, so slow frames cannot pile up ever more
    // work.
    if (++steps > kMaxPhysicsStepsPerFrame) {
      physicsAccumulator_ = 0;
      break;
    }
    time_.inFixedStep = true;
    // Code run inside a step reads the fixed step as deltaTime; the frame's own value is put back
    // after the loop.
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    for (size_t i = 0; i < fixedUpdaters_.size(); ++i) {
      Component* c = fixedUpdaters_[i];
      if (c->started_ && c->enabled_ && c->object_->activeInHierarchy_ && !c->object_->destroyRequested_)
        c->fixedUpdate();
    }
    for (auto& s : systems_) s.system->physicsStep(time_.fixedDeltaTime);
    time_.inFixedStep = false;
  }
  time_.deltaTime = frameDelta;

  // Walked by index because an update() may add components and reallocate the list, which would
  // invalidate iterators.
  for (size_t i = 0; i < updaters_.size(); ++i) {
    Component* c = updaters_[i];
    if (c->started_ && c->enabled_ && c->object_->activeInHierarchy_ && !c->object_->destroyRequested_) c->update();
  }
  for (auto& s : systems_) s.system->afterUpdate();
  resumeSequences(false);
  for (size_t i = 0; i < lateUpdaters_.size(); ++i) {
    Component* c = lateUpdaters_[i];
    if (c->started_ && c->enabled_ && c->object_->activeInHierarchy_ && !c->object_->destroyRequested_)
      c->lateUpdate();
  }
  for (auto& s : systems_) s.system->render();
  resumeSequences(true);
  // Comes after rendering and the end-of-frame waits, so objects destroyed during the frame stay
  // in memory until both are through.
  applyDestroys();
  for (auto& s : systems_) s.system->endFrame();
  input_.endFrame();
}

void Engine::startRecording(TapeHeader header) {
  // The running frame has already moved the clock on: a replay starts from where it began.
  header.clock = frameStart_;
  std::vector<TapeEvent> held = input_.heldFromOutside();
  // feedTape() turns this event back into setWithheld(true), so a replay of a run begun under an
  // overlay also starts with input shut off.
  if (input_.withheld()) {
    TapeEvent e;
    e.kind = TapeEvent::Kind::Withhold;
    e.x = 1;
    held.push_back(std::move(e));
  }
  // Commands given before the run still hold in it (the autopilot switched on in the menus).
  for (const auto& [name, argument] : commandsGiven_) {
    TapeEvent e;
    e.kind = TapeEvent::Kind::Command;
    e.name = name + " " + argument;
    held.push_back(std::move(e));
  }
  tape_.startRecording(std::move(header), std::move(held));
}

void Engine::playRecording(Recording recording) {
  // The stored state is from before the frame counter moved. A recording begun in frame 101 holds
  // 100, and the next tick() makes it 101 again. The time scale is written directly, so no
  // "timescale" event is traced.
  const TapeClockState& c = recording.header.clock;
  time_.frameCount = c.frameCount;
  time_.time = c.time;
  time_.fixedTime = c.fixedTime;
  physicsAccumulator_ = c.physicsAccumulator;
  time_.timeScale_ = c.timeScale;
  tape_.play(std::move(recording));
}

void Engine::setTapeCommandHandler(std::string name, std::function<void(const std::string&)> handler) {
  tapeCommands_[std::move(name)] = std::move(handler);
}

// Only asks the tape and remembers the last argument for each name; carrying the command out is
// left to the caller. A refused command is not remembered.
bool Engine::takeCommand(const std::string& name, const std::string& argument) {
  TapeEvent e;
  e.kind = TapeEvent::Kind::Command;
  e.name = name + " " + argument;
  if (!tape_.takeLive(std::move(e))) return false;
  commandsGiven_[name] = argument;
  return true;
}

void Engine::feedTape(const std::vector<TapeEvent>& events) {
  tape_.beginFeed();
  for (const TapeEvent& e : events) {
    switch (e.kind) {
      case TapeEvent::Kind::Axis:
        // The source is a plain number in the event, so one outside the enum is skipped rather
        // than cast.
        if (e.source < uint8_t(InputSource::Count)) input_.setAxis(e.name, InputSource(e.source), e.x);
        break;
      case TapeEvent::Kind::Button: input_.pressButton(e.name); break;
      // Goes past setApplicationPaused(), which would offer the event to the tape as live input.
      case TapeEvent::Kind::Focus: applyApplicationPaused(e.x != 0); break;
      case TapeEvent::Kind::Withhold: input_.setWithheld(e.x != 0); break;
      case TapeEvent::Kind::Command: {
        // Splits at the first space only: "autopilot on now" gives "autopilot" and "on now".
        // Without a space the whole text is the name and the argument is empty.
        const size_t space = e.name.find(' ');
        auto it = tapeCommands_.find(e.name.substr(0, space));
        if (it != tapeCommands_.end() && it->second)
          it->second(space == std::string::npos ? std::string() : e.name.substr(space + 1));
        break;
      }
      default:
        if (tapePointer_) tapePointer_(e);
    }
  }
  tape_.endFeed();
}

void Engine::runFor(double seconds) {
  // The small margin absorbs rounding: sixty ticks of 1/60 may add up to just under 1 and would
  // otherwise cost an extra frame.
  double until = clock_->now() + seconds - 1e-9;
  while (clock_->now() < until && !app_.quitRequested()) tick();
}

void Engine::setApplicationPaused(bool paused) {
  if (paused == paused_) return;
  TapeEvent e;
  e.kind = TapeEvent::Kind::Focus;
  e.x = paused ? 1.0f : 0.0f;
  // When the tape refuses the event, paused_ stays as it is and no component is told.
  if (!tape_.takeLive(std::move(e))) return;
  applyApplicationPaused(paused);
}

void Engine::applyApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  trace_.emit("pause", {{"paused", paused}});
  // Both loops use indexes and read the size again each time, since a handler may add objects or
  // components.
  for (size_t i = 0; i < objects_.size(); ++i) {
    Object* o = objects_[i].get();
    if (!o->activeInHierarchy_ || o->destroyRequested_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k)
      if (o->components_[k]->isActiveAndEnabled()) o->components_[k]->onApplicationPause(paused);
  }
}

void Engine::holdOverlay(const void* holder, bool up) {
  const bool was = overlayUp();
  // Removed before it is added, so a holder is listed at most once and a single call with false
  // takes it down.
  std::erase(overlayHolders_, holder);
  if (up) overlayHolders_.push_back(holder);
  // During playback the recorded Withhold events decide this, so a live overlay must not override
  // them.
  if (!tape_.playing()) input_.setWithheld(overlayUp());
  tape_.withhold(overlayUp());
  if (overlayUp() != was) trace_.emit("overlay", {{"up", overlayUp()}});
}

void Engine::notifyQuit() {
  if (quitNotified_) return;
  // Set before the handlers run, so one that calls notifyQuit() again does not start a second
  // round.
  quitNotified_ = true;
  for (size_t i = 0; i < objects_.size(); ++i) {
    Object* o = objects_[i].get();
    if (!o->activeInHierarchy_ || o->destroyRequested_) continue;
    for (size_t k = 0; k < o->components_.size(); ++k)
      if (o->components_[k]->isActiveAndEnabled()) o->components_[k]->onApplicationQuit();
  }
  for (auto& s : systems_) s.system->applicationQuit();
}

}  // namespace eng
