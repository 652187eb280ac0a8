// The robot's movement in the endless mode: the active control method hands it a horizontal
// value every frame, which becomes horizontal velocity at the run's speed and turns the robot
// its way; the jump button jumps it, from the ground only, counting each jump for the run.
#pragma once

#include <cstdint>

#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

class CosmeticSwitcher;
namespace platform {
class Collider;
class Rigidbody2D;
}  // namespace platform

class MovementScript : public platform::GameScript {
 public:
  float speed = 5.0f;
  platform::Ref<platform::Rigidbody2D> rb;
  float jumpHeight = 5.0f;
  std::uint32_t _groundCheckLayers = 0;

 private:
  platform::Ref<platform::Collider> _collider;
  platform::Ref<CosmeticSwitcher> cosmeticSwitcher;

 public:
  // Called once per frame by the active control method with a value in [-1, 1]; the callers
  // clamp it. Allocates nothing.
  void MovementFunction(float moveHorizontal);
  void Jump();

  void OnCreated() override;
  const char* TypeName() const override { return "MovementScript"; }

 private:
  bool IsGrounded() const;
};
