// A headless engine with a physics world, and builders for the few objects physics tests need:
// a static floor, dynamic boxes, falling triggers, and a script that records its trigger calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace sparkbot::test {

inline constexpr int kFloorLayer = 8;
inline constexpr int kPlayerLayer = 9;

// Records every OnTriggerEntered: the other collider, its object's name and tag.
class TriggerLog : public platform::GameScript {
 public:
  struct Call {
    platform::Collider* other;
    std::string name;
    std::string tag;
  };
  void OnTriggerEntered(platform::Collider& other) override {
    calls.push_back({&other, other.gameObject->name, other.gameObject->tag});
  }
  int CallsFrom(const std::string& name) const {
    int n = 0;
    for (const Call& c : calls) n += c.name == name ? 1 : 0;
    return n;
  }
  std::vector<Call> calls;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : memoryLog(std::make_shared<platform::MemoryLogSink>()) {
    engine.log.AddSink(memoryLog);
    world = platform::PhysicsWorld::Install(engine);
  }

  // A static floor whose top is at y = 0.5.
  platform::GameObject* MakeFloor(float width = 20.0f) {
    platform::GameObject* floor = engine.CreateObject("Floor");
    floor->tag = "Floor";
    floor->layer = kFloorLayer;
    floor->AddComponent<platform::BoxCollider2D>(platform::Vec2{width, 1.0f});
    return floor;
  }

  platform::GameObject* MakeBody(const std::string& name, platform::Vec2 at,
                                 platform::Rigidbody2DDef def = {}, platform::Vec2 size = {1.0f, 1.0f},
                                 bool trigger = false) {
    platform::GameObject* o = engine.CreateObject(name);
    o->transform.SetPosition(at);
    o->AddComponent<platform::Rigidbody2D>(def);
    o->AddComponent<platform::BoxCollider2D>(size, platform::Vec2{}, trigger);
    return o;
  }

  // The robot: a dynamic box standing on the floor, recording its trigger calls.
  platform::GameObject* MakePlayer(platform::Vec2 at = {0.0f, 1.0f}) {
    platform::GameObject* p = MakeBody("Player", at);
    p->tag = "Player";
    p->layer = kPlayerLayer;
    p->AddComponent<TriggerLog>();
    return p;
  }

  // A falling object: a dynamic trigger box with no gravity, given its speed once.
  platform::GameObject* MakeFaller(const std::string& name, platform::Vec2 at, float speed = 5.0f) {
    platform::Rigidbody2DDef def;
    def.gravityScale = 0.0f;
    def.velocity = {0.0f, -speed};
    platform::GameObject* o = MakeBody(name, at, def, {0.5f, 0.5f}, true);
    o->tag = "surdodskalle";
    o->AddComponent<TriggerLog>();
    return o;
  }

  void Frames(int n) { engine.Frames(n, 1.0 / 120.0); }
  void Seconds(double s) { engine.Advance(s, 120); }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryLogSink> memoryLog;
  std::shared_ptr<platform::PhysicsWorld> world;
};

}  // namespace sparkbot::test
