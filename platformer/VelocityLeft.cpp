// The driven platform.
#include "platformer/VelocityLeft.h"

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody2D.h"

// Schedules its own removal once, then sets the whole velocity each step, wiping any vertical
// speed gathered in between.
void VelocityLeft::OnFirstFrame() {
  rb = GetComponent<platform::Rigidbody2D>();
  engine().Remove(gameObject, kLifetime);
}

void VelocityLeft::OnPhysicsStep() {
  if (platform::Rigidbody2D* body = rb.Get()) body->SetVelocity({-kSpeed, 0.0f});
}
