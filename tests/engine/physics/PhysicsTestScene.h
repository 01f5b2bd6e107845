#pragma once
// Tiny scenes for the physics tests: a headless engine with a PhysicsSystem, boxes, and a
// component that runs a function each physics step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"

namespace eng::test {

/// Runs `step` in every physics step of its object (before the simulation).
struct StepDriver : Component {
  std::function<void()> step;
  void fixedUpdate() override {
    if (step) step();
  }
};

/// Records each trigger report it receives.
struct TriggerLog : Component {
  std::vector<Collider*> others;
  std::function<void(Collider&)> onEnter;
  void onTriggerEnter(Collider& other) override {
    others.push_back(&other);
    if (onEnter) onEnter(other);
  }
};

class PhysicsScene {
 public:
  PhysicsScene() {
    engine.log().setEcho(false);
    physics = &engine.addSystem(std::make_unique<PhysicsSystem>(engine));
  }

  /// A box of full extents `size` centred at `center`.
  BoxCollider& box(const std::string& name, Vec3 center, Vec3 size, bool trigger = false) {
    Object& o = engine.createObject(name);
    o.setPosition(center);
    auto& b = o.addComponent<BoxCollider>();
    b.size = size;
    b.setTrigger(trigger);
    return b;
  }
  /// A 40 m x 40 m floor whose top is at y = 0.
  BoxCollider& floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

  /// Runs physics steps (the engine's 1/60 s frames hold 0 or 1 step of 0.02 s).
  void steps(int n) {
    double until = engine.time().fixedTime + n * double(engine.time().fixedDeltaTime) - 1e-6;
    while (engine.time().fixedTime < until) engine.tick();
  }

  Engine engine;
  PhysicsSystem* physics = nullptr;
};

}  // namespace eng::test
