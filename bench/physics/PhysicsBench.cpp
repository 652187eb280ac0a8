// One physics step of an endless-mode arena at its busiest: 300 falling trigger boxes (dynamic,
// no gravity), the robot (a dynamic box on the floor) and the floor, through PhysicsWorld (with
// the transform exchange and the trigger calls to a script on every object) against the same
// bodies stepped in a bare b2World.
//
// Every 100 steps (2 s of game time) the fallers go back to the top, outside the timed part, so
// every run keeps passing triggers through the robot and into the floor.
#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "bench/common/GoalMain.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr float kStep = 0.02f;
constexpr int kStepsPerDrop = 100;
constexpr float kFallSpeed = 4.0f;

b2Vec2 FallerStart(int i) {
  return {-9.5f + static_cast<float>(i % kColumns), 2.0f + static_cast<float>(i / kColumns)};
}

// What a falling object's script does with a trigger call, at its cheapest.
class CountsTriggers : public platform::GameScript {
 public:
  void OnTriggerEntered(platform::Collider&) override { ++*counter; }
  long* counter = nullptr;
};

void BM_PhysicsWorldStep(benchmark::State& state) {
  platform::Engine engine;
  auto world = platform::PhysicsWorld::Install(engine);
  long triggers = 0;

  platform::GameObject* floor = engine.CreateObject("Floor");
  floor->AddComponent<platform::BoxCollider2D>(platform::Vec2{20.0f, 1.0f});
  platform::GameObject* player = engine.CreateObject("Player");
  player->transform.SetPosition({0.0f, 1.015f});
  player->AddComponent<platform::Rigidbody2D>();
  player->AddComponent<platform::BoxCollider2D>();
  player->AddComponent<CountsTriggers>()->counter = &triggers;

  std::vector<platform::GameObject*> fallers;
  std::vector<platform::Rigidbody2D*> bodies;
  for (int i = 0; i < kColumns * kRows; ++i) {
    platform::GameObject* o = engine.CreateObject("Faller");
    b2Vec2 p = FallerStart(i);
    o->transform.SetPosition({p.x, p.y});
    platform::Rigidbody2DDef def;
    def.gravityScale = 0.0f;
    def.velocity = {0.0f, -kFallSpeed};
    bodies.push_back(o->AddComponent<platform::Rigidbody2D>(def));
    o->AddComponent<platform::BoxCollider2D>(platform::Vec2{0.5f, 0.5f}, platform::Vec2{}, true);
    o->AddComponent<CountsTriggers>()->counter = &triggers;
    fallers.push_back(o);
  }

  int step = 0;
  for (auto _ : state) {
    world->OnFixedStep(kStep);
    if (++step == kStepsPerDrop) {
      state.PauseTiming();
      step = 0;
      for (std::size_t i = 0; i < fallers.size(); ++i) {
        b2Vec2 p = FallerStart(static_cast<int>(i));
        fallers[i]->transform.SetPosition({p.x, p.y});
        bodies[i]->SetVelocity({0.0f, -kFallSpeed});
      }
      world->SyncTransforms();
      state.ResumeTiming();
    }
  }
  state.counters["triggers/step"] =
      benchmark::Counter(static_cast<double>(triggers) / static_cast<double>(state.iterations()));
}

void BM_RawBox2DStep(benchmark::State& state) {
  b2World world(b2Vec2(0.0f, -9.81f));

  b2BodyDef floorDef;
  b2Body* floor = world.CreateBody(&floorDef);
  b2PolygonShape floorShape;
  floorShape.SetAsBox(10.0f, 0.5f);
  floor->CreateFixture(&floorShape, 1.0f);

  b2BodyDef playerDef;
  playerDef.type = b2_dynamicBody;
  playerDef.position.Set(0.0f, 1.015f);
  b2Body* player = world.CreateBody(&playerDef);
  b2PolygonShape playerShape;
  playerShape.SetAsBox(0.5f, 0.5f);
  b2FixtureDef playerFixture;
  playerFixture.shape = &playerShape;
  playerFixture.density = 1.0f;
  playerFixture.friction = 0.4f;
  player->CreateFixture(&playerFixture);

  std::vector<b2Body*> fallers;
  b2PolygonShape fallerShape;
  fallerShape.SetAsBox(0.25f, 0.25f);
  for (int i = 0; i < kColumns * kRows; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = FallerStart(i);
    def.gravityScale = 0.0f;
    def.linearVelocity.Set(0.0f, -kFallSpeed);
    def.angularDamping = 0.05f;
    b2Body* b = world.CreateBody(&def);
    b2FixtureDef fd;
    fd.shape = &fallerShape;
    fd.density = 1.0f;
    fd.friction = 0.4f;
    fd.isSensor = true;
    b->CreateFixture(&fd);
    fallers.push_back(b);
  }

  int step = 0;
  for (auto _ : state) {
    world.Step(kStep, 8, 3);
    if (++step == kStepsPerDrop) {
      state.PauseTiming();
      step = 0;
      for (std::size_t i = 0; i < fallers.size(); ++i) {
        fallers[i]->SetTransform(FallerStart(static_cast<int>(i)), 0.0f);
        fallers[i]->SetLinearVelocity(b2Vec2(0.0f, -kFallSpeed));
      }
      state.ResumeTiming();
    }
  }
}

}  // namespace

BENCHMARK(BM_PhysicsWorldStep)->Repetitions(5);
BENCHMARK(BM_RawBox2DStep)->Repetitions(5);

int main(int argc, char** argv) {
  return RunWithGoals(argc, argv,
                      {{.name = "physics-step-vs-raw-box2d",
                        .numerator = "BM_PhysicsWorldStep/repeats:5",
                        .denominator = "BM_RawBox2DStep/repeats:5",
                        .bound = 1.15,
                        .unit = "x"}});
}
