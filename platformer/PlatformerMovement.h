// The platformer character's movement: the "Treatfall" map's MoveHorizontal moves the object
// itself by speed x the physics step every physics step (the body's velocity is left alone for
// horizontal motion), and its Jump gives the body the vertical speed jumpHeight, from the ground
// only and never once the attempt is over.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/Controls.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class Collider;
class Rigidbody2D;
}  // namespace platform

class PlatformerMovement : public platform::GameScript {
 public:
  PlatformerMovement();
  ~PlatformerMovement() override;

  float speed = 5.0f;
  platform::Ref<platform::Rigidbody2D> rb;
  float jumpHeight = 5.0f;
  std::uint32_t _groundCheckLayers = 0;

  void OnCreated() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnPhysicsStep() override;

  // The started phase of the Jump action.
  void Jump(platform::CallbackContext& context);

  // The narrowed ground check: the collider's box shrunk by 1.1, cast 0.11 down.
  bool IsGrounded() const;
  // The MoveHorizontal value of the last physics step, for the character's look.
  float LastInput() const { return lastInput_; }

  // Set by the attempt when the character has fallen; jumps are refused from then on.
  bool gameOver = false;

  static constexpr float kGroundBoxDivisor = 1.1f;
  static constexpr float kGroundCheckDistance = 0.11f;

  const char* TypeName() const override { return "PlatformerMovement"; }
  void Describe(nlohmann::json& out) const override;

 private:
  std::unique_ptr<Controls> _controls;
  platform::Ref<platform::Collider> _collider;
  float lastInput_ = 0.0f;
};
