// A headless engine with physics and input, an in-memory store, a ground ledge and the platformer
// character (a 1 x 1 box) with its movement, for the platformer's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platformer/PlatformerMovement.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

inline constexpr int kGround = 8;
inline constexpr int kCharacter = 9;

class PlatformerTest : public GameFixture {
 public:
  PlatformerTest() : GameFixture({.wholeGame = false, .input = true, .physics = true}) {}

  // A static ledge whose top is at y 0 and whose right edge is at x 2.
  platform::GameObject* MakeGround() {
    platform::GameObject* ground = engine.CreateObject("Ground");
    ground->layer = kGround;
    ground->transform.SetPosition({-8.0f, -0.5f});
    ground->AddComponent<platform::BoxCollider2D>(platform::Vec2{20.0f, 1.0f});
    return ground;
  }

  // The character standing on the ledge at x 0 (its box's bottom on the ledge's top).
  PlatformerMovement* MakeCharacter(platform::Vec2 at = {0.0f, 0.5f}) {
    character = engine.CreateObject("Character");
    character->layer = kCharacter;
    character->transform.SetPosition(at);
    platform::Rigidbody2DDef def;
    def.fixedRotation = true;
    body = character->AddComponent<platform::Rigidbody2D>(def);
    character->AddComponent<platform::BoxCollider2D>(platform::Vec2{1.0f, 1.0f});
    movement = character->AddComponent<PlatformerMovement>();
    movement->rb = body;
    movement->speed = 4.0f;
    movement->jumpHeight = 6.0f;
    movement->_groundCheckLayers = platform::LayerBit(kGround);
    return movement;
  }

  // Puts the character somewhere at rest, body included, before the next step.
  void Place(platform::Vec2 at) {
    character->transform.SetPosition(at);
    body->SetVelocity({0.0f, 0.0f});
    world->SyncTransforms();
  }

  void Drive(const std::string& verb, std::vector<std::string> args) {
    ASSERT_EQ(input->RunCommand(verb, args), "") << verb;
  }
  platform::GameObject* character = nullptr;
  platform::Rigidbody2D* body = nullptr;
  PlatformerMovement* movement = nullptr;
};

}  // namespace sparkbot::test
