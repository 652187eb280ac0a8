// The robot's horizontal motion, facing and jump.
#include "player/MovementScript.h"

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticSwitcher.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "run/GameManager.h"

namespace {
// Below this the input is taken as a slight lean, and the robot keeps facing its last way.
constexpr float kTurnThreshold = 0.2f;
constexpr float kGroundCheckDistance = 0.1f;
}  // namespace

void MovementScript::OnCreated() {
  _collider = GetComponent<platform::Collider>();
  cosmeticSwitcher = GetComponent<CosmeticSwitcher>();
}

void MovementScript::MovementFunction(float moveHorizontal) {
  GameManager* manager = GameManager::Instance();
  platform::Rigidbody2D* body = rb.Get();
  if (manager == nullptr || body == nullptr) return;
  const platform::Vec2 v = body->Velocity();
  if (manager->GameOver()) {
    body->SetVelocity({0.0f, v.y});
    return;
  }
  // A velocity, not a step: the physics step integrates it, so a slowed time slows the robot too.
  body->SetVelocity({speed * manager->gameSpeed * moveHorizontal, v.y});

  const float s = moveHorizontal >= 0.0f ? 1.0f : -1.0f;
  if (s * moveHorizontal <= kTurnThreshold) return;
  CosmeticSwitcher* switcher = cosmeticSwitcher.Get();
  if (switcher == nullptr || !switcher->cosmeticItem || !switcher->cosmeticItem->flippable) return;
  transform().localScale = {s, 1.0f};
}

void MovementScript::Jump() {
  if (!IsGrounded()) return;
  GameManager* manager = GameManager::Instance();
  platform::Rigidbody2D* body = rb.Get();
  if (manager == nullptr || body == nullptr || manager->GameOver()) return;
  // The vertical speed is replaced, so a jump made while still falling is a full jump.
  body->SetVelocity({body->Velocity().x, jumpHeight});
  manager->jumps += 1;
}

bool MovementScript::IsGrounded() const {
  const platform::Collider* collider = _collider.Get();
  if (collider == nullptr) return false;
  const platform::Bounds2D box = collider->Bounds();
  return platform::Physics2D::BoxCast(box.center, box.size, 0.0f, {0.0f, -1.0f}, kGroundCheckDistance,
                                      _groundCheckLayers)
      .has_value();
}
