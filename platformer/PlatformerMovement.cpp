// The platformer character's run and jump.
#include "platformer/PlatformerMovement.h"

#include <cmath>
#include <numbers>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

// Turns the controls' actions into motion in two ways: the horizontal value is polled each physics
// step and shifts the transform, while the jump arrives as an event and sets the body's vertical
// velocity. Both rest on the controls built in OnCreated, whose asset is switched on and off with
// the script.
PlatformerMovement::PlatformerMovement() = default;
PlatformerMovement::~PlatformerMovement() = default;

void PlatformerMovement::OnCreated() {
  _controls = std::make_unique<Controls>();
  _collider = GetComponent<platform::Collider>();
  _controls->Treatfall().Jump()->started.Subscribe<&PlatformerMovement::Jump>(this);
}

void PlatformerMovement::OnActivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Enable();
}

void PlatformerMovement::OnDeactivated() {
  if (_controls && _controls->asset() != nullptr) _controls->asset()->Disable();
  // Cleared so that LastInput does not go on reporting the value held when the script was switched
  // off.
  lastInput_ = 0.0f;
}

void PlatformerMovement::OnPhysicsStep() {
  if (!_controls) return;
  const float value = _controls->Treatfall().MoveHorizontal()->ReadValue<float>();
  // Stored before the zero test, so the look also learns that the input was released.
  lastInput_ = value;
  if (value == 0.0f) return;
  // Moved directly, along the object's own axes: released input stops it on the spot, with no
  // velocity to bleed off.
  platform::Transform& t = transform();
  const float dx = value * speed * engine().time.fixedDeltaTime;
  // Rotation is in degrees. With value 1, speed 5 and a 0.02 s step, dx is 0.1: at 0 degrees all
  // of it goes along x, at 90 along y.
  const float radians = t.Rotation() * std::numbers::pi_v<float> / 180.0f;
  t.SetPosition(t.Position() + platform::Vec2{std::cos(radians) * dx, std::sin(radians) * dx});
}

void PlatformerMovement::Jump(platform::CallbackContext&) {
  if (gameOver || !IsGrounded()) return;
  platform::Rigidbody2D* body = rb.Get();
  if (body == nullptr) return;
  // The vertical speed is replaced, not added to, so each jump starts at the same speed; the
  // sideways speed is kept.
  body->SetVelocity({body->Velocity().x, jumpHeight});
}

bool PlatformerMovement::IsGrounded() const {
  const platform::Collider* collider = _collider.Get();
  if (collider == nullptr) return false;
  const platform::Bounds2D box = collider->Bounds();
  // A collider 2.2 high gives a box 2.0 high, whose bottom starts 0.1 above the collider's; the
  // 0.11 cast then reaches 0.01 below it.
  const platform::Vec2 size{box.size.x / kGroundBoxDivisor, box.size.y / kGroundBoxDivisor};
  return platform::Physics2D::BoxCast(box.center, size, 0.0f, {0.0f, -1.0f}, kGroundCheckDistance,
                                      _groundCheckLayers)
      .has_value();
}

void PlatformerMovement::Describe(nlohmann::json& out) const {
  out["speed"] = speed;
  out["jumpHeight"] = jumpHeight;
  out["grounded"] = IsGrounded();
  out["gameOver"] = gameOver;
}
