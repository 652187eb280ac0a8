// Input costs: an idle input step, a press and release and a stick sweep through the game's
// Controls (as many wrappers as a scene has listeners), and the parse of one Controls. The input
// step must allocate nothing in steady play.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/common/AllocationCounter.h"
#include "bench/common/GoalMain.h"
#include "controls/Controls.h"
#include "platform/input/InputSystem.h"

namespace {

using namespace platform;

// The devices of a desktop with two controllers, and one Controls per listening script.
struct Scene {
  explicit Scene(int listeners) {
    input.AddDefaultDevices();
    pad = input.AddGamepad(GamepadType::DualShock);
    input.AddGamepad(GamepadType::XInput);
    for (int i = 0; i < listeners; ++i) {
      auto c = std::make_unique<Controls>();
      c->Treatfall().Jump()->performed.Subscribe([this](CallbackContext&) { ++handled; });
      c->Treatfall().MoveHorizontal()->performed.Subscribe(
          [this](CallbackContext& ctx) { sum += ctx.ReadValue<float>(); });
      c->Enable();
      controls.push_back(std::move(c));
    }
    keyboard = input.First<Keyboard>();
    // Warm up: first resolution and the queues' capacity.
    for (int i = 0; i < 4; ++i) {
      keyboard->Press("space");
      pad->Set("leftStick/x", 0.5f);
      input.Update();
      keyboard->Release("space");
      pad->Set("leftStick/x", 0.0f);
      input.Update();
    }
  }
  InputSystem input;
  Keyboard* keyboard = nullptr;
  Gamepad* pad = nullptr;
  std::vector<std::unique_ptr<Controls>> controls;
  std::uint64_t handled = 0;
  float sum = 0.0f;
};

void BM_IdleUpdate(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const std::uint64_t before = AllocationCount();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    scene.input.Update();
    ++steps;
  }
  state.counters["allocs_per_update"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_IdleUpdate)->Arg(4);

void BM_PressRelease(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  InputControl* space = scene.keyboard->key("space");
  const std::uint64_t before = AllocationCount();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    scene.keyboard->QueueValue(space, 1.0f);
    scene.input.Update();
    scene.keyboard->QueueValue(space, 0.0f);
    scene.input.Update();
    ++steps;
  }
  benchmark::DoNotOptimize(scene.handled);
  state.counters["allocs_per_cycle"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_PressRelease)->Arg(4);

void BM_StickSweep(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  InputControl* x = scene.pad->FindControl("leftStick/x");
  const std::uint64_t before = AllocationCount();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    scene.pad->QueueValue(x, static_cast<float>(steps % 200) / 100.0f - 1.0f);
    scene.input.Update();
    ++steps;
  }
  benchmark::DoNotOptimize(scene.sum);
  state.counters["allocs_per_update"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(steps);
}
BENCHMARK(BM_StickSweep)->Arg(4);

void BM_ControlsConstruct(benchmark::State& state) {
  for (auto _ : state) {
    Controls c;
    benchmark::DoNotOptimize(c.asset());
  }
}
BENCHMARK(BM_ControlsConstruct)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(
      argc, argv,
      {
          {.name = "input-idle-update-allocations",
           .numerator = "BM_IdleUpdate/4",
           .bound = 0.0,
           .lessIsBetter = true,
           .unit = " allocations",
           .counter = "allocs_per_update"},
          {.name = "input-press-release-allocations",
           .numerator = "BM_PressRelease/4",
           .bound = 0.0,
           .lessIsBetter = true,
           .unit = " allocations",
           .counter = "allocs_per_cycle"},
          {.name = "input-stick-sweep-allocations",
           .numerator = "BM_StickSweep/4",
           .bound = 0.0,
           .lessIsBetter = true,
           .unit = " allocations",
           .counter = "allocs_per_update"},
          // A scene load makes one Controls per listener; a few of them must stay far below a frame.
          {.name = "controls-parse",
           .numerator = "BM_ControlsConstruct",
           .bound = 1000000.0,
           .lessIsBetter = true,
           .unit = " ns"},
      });
}
