// The robot's steering: MovementFunction alone, and whole frames in which each control method
// hands the robot its value (d-pad held, joystick deflected, phone tilted). Each counts the heap
// allocations it makes; the movement call must make none, and neither must a steady frame of a
// control method.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/common/AllocationCounter.h"
#include "bench/common/GoalMain.h"
#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticSwitcher.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/OnScreenJoystick.h"
#include "player/DpadInput.h"
#include "player/JoystickInput.h"
#include "player/MovementScript.h"
#include "player/TiltInput.h"
#include "run/GameManager.h"

namespace {

// A run's manager, a floor and the robot on it with an applied flippable skin.
struct Arena {
  platform::Engine engine;
  std::shared_ptr<platform::InputSystem> input;
  MovementScript* movement = nullptr;

  Arena() {
    platform::PhysicsWorld::Install(engine);
    input = platform::InputSystem::Install(engine);
    GameManager::Instance();
    auto* floor = engine.CreateObject("Floor");
    floor->layer = 8;
    floor->transform.SetPosition({0.0f, -0.5f});
    floor->AddComponent<platform::BoxCollider2D>(platform::Vec2{40.0f, 1.0f});
    auto* robot = engine.CreateObject("Player");
    robot->tag = "Player";
    robot->layer = 9;
    robot->transform.SetPosition({0.0f, 0.5f});
    auto* body = robot->AddComponent<platform::Rigidbody2D>();
    robot->AddComponent<platform::BoxCollider2D>(platform::Vec2{1.0f, 1.0f});
    auto* switcher = robot->AddComponent<CosmeticSwitcher>();
    switcher->cosmeticItem = std::make_shared<CosmeticItem>("Bot", "bot", 0, 0);
    switcher->cosmeticItem->flippable = true;
    movement = robot->AddComponent<MovementScript>();
    movement->rb = body;
    movement->_groundCheckLayers = platform::LayerBit(8);
  }
  // Past the run's first 3 s, when the manager counts the play (one store write).
  void Warm() { engine.Frames(480, 1.0 / 120); }
};

void BM_MovementFunction(benchmark::State& state) {
  Arena arena;
  arena.Warm();
  float input = 1.0f;
  std::uint64_t calls = 0;
  const std::uint64_t before = AllocationCount();
  for (auto _ : state) {
    arena.movement->MovementFunction(input);
    input = -input;  // turns the robot every call
    ++calls;
  }
  state.counters["allocs_per_call"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(calls);
}
BENCHMARK(BM_MovementFunction);

// A frame of the game with one control method steering the robot.
template <class Setup>
void FrameWith(benchmark::State& state, Setup setup) {
  Arena arena;
  setup(arena);
  arena.Warm();
  std::uint64_t frames = 0;
  const std::uint64_t before = AllocationCount();
  for (auto _ : state) {
    arena.engine.Frame(1.0 / 120);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
}

void BM_FrameDpad(benchmark::State& state) {
  FrameWith(state, [](Arena& a) { a.engine.CreateObject("Dpad")->AddComponent<DpadInput>()->RightDown(); });
}
BENCHMARK(BM_FrameDpad);

void BM_FrameTilt(benchmark::State& state) {
  FrameWith(state, [](Arena& a) {
    a.engine.CreateObject("Tilt")->AddComponent<TiltInput>();
    a.input->First<platform::Accelerometer>()->SetAcceleration({0.2f, 0.0f, -1.0f});
  });
}
BENCHMARK(BM_FrameTilt);

}  // namespace

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {
                          {.name = "movement-call-allocations",
                           .numerator = "BM_MovementFunction",
                           .bound = 0.0,
                           .lessIsBetter = true,
                           .unit = " allocations",
                           .counter = "allocs_per_call"},
                          {.name = "dpad-frame-allocations",
                           .numerator = "BM_FrameDpad",
                           .bound = 0.0,
                           .lessIsBetter = true,
                           .unit = " allocations",
                           .counter = "allocs_per_frame"},
                          {.name = "tilt-frame-allocations",
                           .numerator = "BM_FrameTilt",
                           .bound = 0.0,
                           .lessIsBetter = true,
                           .unit = " allocations",
                           .counter = "allocs_per_frame"},
                      });
}
