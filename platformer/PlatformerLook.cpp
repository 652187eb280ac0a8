// The character's stance and facing.
#include "platformer/PlatformerLook.h"

#include <cmath>

#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platformer/PlatformerMovement.h"

// Each frame reads the movement's last input and ground check and picks the facing and the
// animator state from them. Without a movement or an animator it does nothing; a missing renderer
// costs only the facing.
void PlatformerLook::OnCreated() {
  movement = GetComponent<PlatformerMovement>();
  animator = GetComponent<platform::Animator>();
  renderer = GetComponent<platform::SpriteRenderer>();
}

void PlatformerLook::OnFrame() {
  PlatformerMovement* m = movement.Get();
  platform::Animator* a = animator.Get();
  if (m == nullptr || a == nullptr) return;
  const float input = m->LastInput();
  const bool moving = std::fabs(input) > kMoveThreshold;
  if (moving) {
    if (platform::SpriteRenderer* r = renderer.Get()) r->flipX = input < 0.0f;
  }
  // Being off the ground outranks running, so input held during a jump still shows the jump.
  const char* state = !m->IsGrounded() ? kJump : moving ? kRun : kIdle;
  if (a->CurrentStateName() != state) a->Play(state);
}
