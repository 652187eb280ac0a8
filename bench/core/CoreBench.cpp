// The engine core's costs: a steady frame, hook dispatch against a bare loop of virtual calls,
// scheduled calls, and an event raise. A steady frame must allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "bench/common/GoalMain.h"
#include "platform/core/Engine.h"

namespace {

using platform::Engine;
using platform::GameScript;

// The load the benchmarks below share. OnFrame serves as the frame hook, as the target of the bare
// loop and as the event handler, so those timings differ in how the call arrives and not in the
// work it does.
class Ticker : public GameScript {
 public:
  void OnFrame() override { ++ticks; }
  void Again() {
    ++ticks;
    // Each call books the next one, so a script started once keeps a call pending for as long as
    // frames run. Without this line the load would run out during the warm-up frames.
    Schedule(&Ticker::Again, 0.0f);
  }
  std::uint64_t ticks = 0;
};

// Steps frames of 1/120 s as the benchmark's iterations and reports the heap allocations made
// per frame meanwhile.
void RunFrames(benchmark::State& state, Engine& engine) {
  // Read here, after the caller's set-up and warm-up, because the counter covers the whole program
  // and would otherwise charge those allocations to the frames.
  std::uint64_t before = AllocationCount();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    engine.Frame(1.0 / 120);
    ++frames;
  }
  // An average, so a rare allocation still shows: 5 over 1,000 frames gives 0.005, which is above
  // a bound of 0.
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
}

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  engine.Frames(10, 1.0 / 120);
  RunFrames(state, engine);
}
BENCHMARK(BM_EmptyFrame);

void BM_Frame1000Scripts(benchmark::State& state) {
  Engine engine;
  engine.time.fixedDeltaTime = 0.0f;  // OnFrame only: the dispatch against the bare loop
  for (int i = 0; i < 1000; ++i) engine.CreateObject("t")->AddComponent<Ticker>();
  // Untimed frames, so that first-frame work for the new scripts stays out of both the time and
  // the count.
  engine.Frames(3, 1.0 / 120);
  RunFrames(state, engine);
}
BENCHMARK(BM_Frame1000Scripts);

// The floor for hook dispatch: the same 1,000 scripts called through a plain loop of virtual
// calls, with nothing of the engine around it.
void BM_BareVirtualLoop1000(benchmark::State& state) {
  Engine engine;
  std::vector<GameScript*> list;
  for (int i = 0; i < 1000; ++i) list.push_back(engine.CreateObject("t")->AddComponent<Ticker>());
  for (auto _ : state) {
    for (GameScript* s : list) s->OnFrame();
    // Makes the compiler treat memory as observed, so the tick increments must be written in each
    // iteration and cannot be merged across them.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareVirtualLoop1000);

void BM_Frame1000ScheduledCalls(benchmark::State& state) {
  Engine engine;
  engine.time.fixedDeltaTime = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    auto* t = engine.CreateObject("t")->AddComponent<Ticker>();
    // Starts the chain for this script; Again keeps it going from here.
    t->Schedule(&Ticker::Again, 0.0f);
  }
  engine.Frames(3, 1.0 / 120);
  RunFrames(state, engine);
}
BENCHMARK(BM_Frame1000ScheduledCalls);

void BM_EventRaise10(benchmark::State& state) {
  Engine engine;
  platform::Event<> ev;
  for (int i = 0; i < 10; ++i) {
    auto* t = engine.CreateObject("t")->AddComponent<Ticker>();
    ev.Subscribe<&Ticker::OnFrame>(t);
  }
  // Leaves out the subscriptions but not the first raise, as there is no warm-up here.
  std::uint64_t before = AllocationCount();
  std::uint64_t raises = 0;
  for (auto _ : state) {
    ev.Raise();
    ++raises;
  }
  state.counters["allocs_per_raise"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(raises);
}
BENCHMARK(BM_EventRaise10);

}  // namespace

int main(int argc, char** argv) {
  // The strings must match the benchmark function names and counter keys above exactly, so rename
  // them together. The ratio goal sets no counter and divides times: 3,000 ns against 2,000 ns
  // prints 1.50x and just meets its bound. Both sides must keep the same number of scripts.
  return RunWithGoals(argc, argv,
                      {
                          {.name = "steady-frame-allocations",
                           .numerator = "BM_EmptyFrame",
                           .bound = 0.0,
                           .lessIsBetter = true,
                           .unit = " allocations",
                           .counter = "allocs_per_frame"},
                          {.name = "scripted-frame-allocations",
                           .numerator = "BM_Frame1000Scripts",
                           .bound = 0.0,
                           .lessIsBetter = true,
                           .unit = " allocations",
                           .counter = "allocs_per_frame"},
                          {.name = "hook-dispatch-vs-bare-virtual-loop",
                           .numerator = "BM_Frame1000Scripts",
                           .denominator = "BM_BareVirtualLoop1000",
                           .bound = 1.5,
                           .lessIsBetter = true,
                           .unit = "x"},
                          {.name = "event-raise-allocations",
                           .numerator = "BM_EventRaise10",
                           .bound = 0.0,
                           .lessIsBetter = true,
                           .unit = " allocations",
                           .counter = "allocs_per_raise"},
                      });
}
