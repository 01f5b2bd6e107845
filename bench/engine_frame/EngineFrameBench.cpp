// What the engine itself costs per frame: lifecycle dispatch and timed sequences,
// with nothing else in the scene. Reported as nanoseconds per object per frame, next
// to a baseline loop that calls the same virtual functions directly from a vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace {

struct Spinner : eng::Component {
  float angle = 0;
  void update() override { angle += engine().time().deltaTime * 90.0f; }
};

struct Pulser : eng::Component {
  int beats = 0;
  void start() override { startCoroutine(run()); }
  eng::Task run() {
    for (;;) {
      co_await eng::WaitForSeconds(0.25);
      ++beats;
    }
  }
};

void buildScene(eng::Engine& engine, int objects, int sequences) {
  engine.buildObjects([&](eng::Engine& e) {
    for (int i = 0; i < objects; ++i) {
      eng::Object& o = e.createObject("o" + std::to_string(i));
      o.addComponent<Spinner>();
      if (i < sequences) o.addComponent<Pulser>();
    }
  });
  engine.tick();
}

void BM_EngineFrame(benchmark::State& state) {
  const int objects = int(state.range(0)), sequences = int(state.range(1));
  eng::Engine engine;
  buildScene(engine, objects, sequences);
  for (auto _ : state) engine.tick();
  state.counters["ns_per_object_frame"] =
      benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineFrame)->Args({1000, 100})->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

// Baseline: the same per-frame work with no engine around it.
void BM_BareVirtualLoop(benchmark::State& state) {
  const int objects = int(state.range(0));
  struct Base {
    virtual ~Base() = default;
    virtual void update(float dt) = 0;
  };
  struct Spin : Base {
    float angle = 0;
    void update(float dt) override { angle += dt * 90.0f; }
  };
  std::vector<std::unique_ptr<Base>> items;
  for (int i = 0; i < objects; ++i) items.push_back(std::make_unique<Spin>());
  for (auto _ : state) {
    for (auto& it : items) it->update(1.0f / 60);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_object_frame"] =
      benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
