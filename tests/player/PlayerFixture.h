// A headless engine with physics, input and UI events and no scene: the run's manager, a floor
// and the robot standing on it with its movement and an applied skin, for the player's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticSwitcher.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/EventSystem.h"
#include "player/MovementScript.h"
#include "run/GameManager.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

inline constexpr int kGround = 8;
inline constexpr int kRobot = 9;

class PlayerTest : public GameFixture {
 public:
  PlayerTest() : GameFixture({.wholeGame = false, .input = true, .physics = true, .ui = true}) {
    manager = GameManager::Instance();
  }

  // A floor whose top is at y 0, and the robot (1 x 1) resting on it.
  MovementScript* MakeRobot(bool flippable = true, bool withSkin = true) {
    platform::GameObject* floor = engine.CreateObject("Floor");
    floor->tag = "Floor";
    floor->layer = kGround;
    floor->transform.SetPosition({0.0f, -0.5f});
    floor->AddComponent<platform::BoxCollider2D>(platform::Vec2{40.0f, 1.0f});

    robot = engine.CreateObject("Player");
    robot->tag = "Player";
    robot->layer = kRobot;
    robot->transform.SetPosition({0.0f, 0.5f});
    platform::Rigidbody2DDef def;
    def.fixedRotation = true;
    body = robot->AddComponent<platform::Rigidbody2D>(def);
    robot->AddComponent<platform::BoxCollider2D>(platform::Vec2{1.0f, 1.0f});
    auto* switcher = robot->AddComponent<CosmeticSwitcher>();
    if (withSkin) {
      switcher->cosmeticItem = std::make_shared<CosmeticItem>("Skin", "skin", 0, 0);
      switcher->cosmeticItem->flippable = flippable;
    }
    auto* m = robot->AddComponent<MovementScript>();
    m->rb = body;
    m->speed = 4.0f;
    m->_groundCheckLayers = platform::LayerBit(kGround);
    return m;
  }

  using GameWorld::EndRun;
  void EndRun() { EndRun(*manager); }

  GameManager* manager = nullptr;
  platform::GameObject* robot = nullptr;
  platform::Rigidbody2D* body = nullptr;
};

}  // namespace sparkbot::test
